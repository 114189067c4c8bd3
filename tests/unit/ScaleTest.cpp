// Ten thousand computers on one classroom map: each is added by a click on the Add button
// with its three prompts answered, then each is dragged once, with no error and no
// computer lost. The memory each computer costs is measured and printed: every icon keeps its own copy of
// the icon file's picture, and a computer should cost little more than that.
//
// SCALE_COMPUTERS sets how many computers are added (default 10000).
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "Application.h"
#include "ProgramFixture.h"

#ifndef __has_feature
#define __has_feature(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
#define CLASSROOM_ASAN 1
#else
#define CLASSROOM_ASAN 0
#endif

namespace classroom_test {
namespace {

// Resident memory of the process, from /proc/self/statm.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Bytes of the heap in use: what the program holds, whatever the allocator keeps around.
long HeapInUse() { return static_cast<long>(mallinfo2().uordblks); }

class TenThousandComputers : public ProgramTest {
protected:
    // Clicks Add and answers its prompts with the name and the place; the first error
    // shown, if any, goes to `error`.
    Computer Add(const std::string& name, QPoint at, std::string& error) {
        const DialogLog log = ProgramTest::Add({Ok(name), Ok(std::to_string(at.x())), Ok(std::to_string(at.y()))});
        std::vector<std::string> captions;
        for (const PromptSeen& p : log.prompts) captions.push_back(p.caption);
        EXPECT_EQ(captions, (std::vector<std::string>{"新增", "X", "Y"})) << name;
        EXPECT_EQ(log.answersLeft, 0u) << name;
        EXPECT_TRUE(log.problems.empty()) << name << ": " << log.problems.front();
        if (!log.errors.empty() && error.empty()) error = log.errors.front().text;
        return Find(name);
    }
};

TEST_F(TenThousandComputers, AreAddedAndEachDraggedOnce) {
    const int count = static_cast<int>(EnvNumber("SCALE_COMPUTERS", 10000));
    std::string error;
    // The icon the program installs for users, drawn by the build: 32 x 32, 24 bits a pixel.
    QFile sample(QStringLiteral(CLASSROOM_PICTURE_DIR "/AddPc.bmp"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray icon = sample.readAll();
    WriteIconFile(Bytes(icon.begin(), icon.end()));

    // Computer i has a cell of its own on a grid 100 cells wide, most of it far beyond the
    // window, room enough for its icon and its label moved a little within it.
    auto placeOf = [](int i) { return QPoint(i % 100 * 48, 90 + i / 100 * 56); };
    const auto started = std::chrono::steady_clock::now();
    std::vector<Computer> computers;
    computers.reserve(static_cast<std::size_t>(count));
    long heapBefore = 0, residentBefore = 0;
    // The first few adds load the prompt's fonts and the like; memory is measured after them.
    constexpr int kWarmUp = 20;
    for (int i = 0; i < count; ++i) {
        if (i == std::min(kWarmUp, count - 1)) {
            Application->ProcessMessages();
            heapBefore = HeapInUse();
            residentBefore = ResidentBytes();
        }
        const Computer c = Add("PC" + std::to_string(i), placeOf(i), error);
        ASSERT_NE(c.icon, nullptr) << "computer " << i << ": " << error;
        ASSERT_EQ(c.icon->Left(), placeOf(i).x());
        ASSERT_EQ(c.icon->Top(), placeOf(i).y());
        ASSERT_EQ(c.icon->Picture()->Width(), 32);
        computers.push_back(c);
    }
    Application->ProcessMessages();
    const long measured = count - std::min(kWarmUp, count - 1);
    const long heapPerComputer = (HeapInUse() - heapBefore) / measured;
    const long residentPerComputer = (ResidentBytes() - residentBefore) / measured;
    const auto added = std::chrono::steady_clock::now();
    std::cout << "[ scale    ] " << count << " computers added in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(added - started).count() << " ms; each costs ";
    // AddressSanitizer's allocator keeps its own books, and pads every block.
    if (CLASSROOM_ASAN)
        std::cout << residentPerComputer << " bytes resident (AddressSanitizer build)\n";
    else
        std::cout << heapPerComputer << " bytes of heap, " << residentPerComputer << " bytes resident\n";
    ASSERT_EQ(Computers().size(), static_cast<std::size_t>(count));

    // Each computer is carried far away and back, and put down a little lower right in its
    // own cell.
    const QPoint step(5, 5);
    for (int i = 0; i < count; ++i) {
        const Computer& c = computers[static_cast<std::size_t>(i)];
        const QPoint grab = At(c.icon, 16, 16);
        Press(grab, Qt::LeftButton);
        ASSERT_TRUE(Dragging) << "computer " << i << " was not picked up";
        ASSERT_EQ(c.icon->Parent(), Form1->DragPanel) << "computer " << i;
        Move(grab + QPoint(700, -400));
        Move(grab + step);
        Release(grab + step, Qt::LeftButton);
        const QPoint expected = placeOf(i) + step;
        ASSERT_EQ(c.icon->Parent(), Form1) << "computer " << i;
        ASSERT_EQ(c.icon->Left(), expected.x()) << "computer " << i;
        ASSERT_EQ(c.icon->Top(), expected.y()) << "computer " << i;
        ASSERT_EQ(c.label->Parent(), Form1) << "computer " << i;
        ASSERT_EQ(c.label->Left(), expected.x()) << "computer " << i;
        ASSERT_EQ(c.label->Top(), expected.y() + 32) << "computer " << i;
        if (i % 500 == 0) Application->ProcessMessages();  // the map repaints now and then
    }
    std::cout << "[ scale    ] each dragged once in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - added).count()
              << " ms\n";
    EXPECT_FALSE(Form1->DragPanel->Visible());
    EXPECT_EQ(Form1->DragPanel->ControlCount(), 0);
    EXPECT_EQ(Computers().size(), static_cast<std::size_t>(count));
    EXPECT_EQ(error, "") << "no add failed";

#if !CLASSROOM_ASAN
    // The icon's pixels are 4 KiB, and 16 KiB more for its drawing at twice the size, which
    // an icon file equal to the sample the program carries gets. The controls, their names
    // and handlers fit in what is left; a copy of anything bigger kept per computer (the
    // map alone is a megabyte) does not.
    EXPECT_LT(heapPerComputer, 32 * 1024);
#endif
}

}  // namespace
}  // namespace classroom_test
