// The real program with computers already on its map, for the benchmarks that drive it from
// outside (a drag step, an add). It starts as main() does and, once its window is shown,
// puts CLASSROOM_BENCH_COMPUTERS computers (default 10) on it through the Add command, its
// prompts answered by the modal-box driver the tests use, one every 64 pixels, 100 to a
// row. Then it tells the driving client on standard output where things are:
//
//   grab GX GY          the screen point to press on to carry a computer (its icon's middle)
//   frame X Y W H       the drag frame's place at that press, in the top-level window
//   click GX GY         the screen point of the Add button
//
// Everything else is the program's own code.
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AddAnswers.h"
#include "Application.h"
#include "DriveFiles.h"
#include "Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 100;
constexpr int kPitch = 64;
// The carried computer: on the visible part of the first row, with neighbours left and
// right once there are enough computers, so its neighbourhood is the same for every count.
constexpr int kCarried = 5;

std::string NameOf(int index) { return "PC" + std::to_string(index + 1); }

// Runs the Add command `count` times, each add's three prompts answered with the next
// computer's name and place. Nothing but those prompts may be shown: an add that fails
// (an error shown, a prompt left over) ends the program.
void AddComputers(int count) {
    test_support::ModalDriver boxes;
    for (int i = 0; i < count; ++i) {
        const std::string name = NameOf(i);
        bench::QueueAdd(boxes, name, 8 + (i % kColumns) * kPitch, 84 + (i / kColumns) * kPitch);
        Form1->SpeedButton1Click(Form1->SpeedButton1);
        std::string why = bench::AddProblem(boxes);
        if (why.empty() && !Form1->FindComponent(name)) why = "no computer made";
        if (!why.empty()) {
            std::fprintf(stderr, "populated-map: the add of %s went wrong: %s\n", name.c_str(), why.c_str());
            std::exit(1);
        }
    }
}

void TellWhereThingsAre(const TControl* carried) {
    auto* host = dynamic_cast<QWidget*>(Form1->Host());
    if (!host) return;
    if (carried) {
        const QPoint grab = host->mapToGlobal(QPoint(carried->Left() + 16, carried->Top() + 16));
        // The frame the press puts the computer in: 2 pixels round the icon, its label below.
        const QPoint frame = host->mapTo(host->window(), QPoint(carried->Left() - 2, carried->Top() - 2));
        std::printf("grab %d %d\nframe %d %d %d %d\n", grab.x(), grab.y(), frame.x(), frame.y(), carried->Width() + 4,
                    carried->Height() + 15);
    }
    const TSpeedButton* add = Form1->SpeedButton1;
    const QPoint click = host->mapToGlobal(QPoint(add->Left() + add->Width() / 2, add->Top() + add->Height() / 2));
    std::printf("click %d %d\n", click.x(), click.y());
    std::fflush(stdout);
}

}  // namespace

int main() {
    const char* count = std::getenv("CLASSROOM_BENCH_COMPUTERS");
    const int computers = count ? std::atoi(count) : 10;

    // The icon file the computers' pictures are read from, in a per-user folder of the
    // benchmarks' own (kept: the driving clients may end the program at any moment).
    setenv("XDG_DATA_HOME", BENCH_DATA_HOME, 1);
    SetProgramIdentity(kClassroomMapIdentity);
    const fs::path icon = LocalFileName(kIconFile);
    fs::create_directories(icon.parent_path());
    if (!fs::exists(icon))
        fs::copy_file(std::string(BENCH_PICTURE_DIR) + "/AddPc.bmp", icon, fs::copy_options::overwrite_existing);

    int status = 0;
    try {
        Application->Initialize();
        Application->CreateForm(Form1);
        // Once the loop runs, the window is shown: the adds are made on it as a user makes them.
        QTimer::singleShot(0, [computers] {
            try {
                AddComputers(computers);
            } catch (const Exception& E) {
                std::fprintf(stderr, "populated-map: %s\n", E.Message.c_str());
                std::exit(1);
            }
            const auto* carried =
                dynamic_cast<const TControl*>(Form1->FindComponent(NameOf(computers > kCarried ? kCarried : 0)));
            TellWhereThingsAre(computers > 0 ? carried : nullptr);
        });
        Application->Run();
    } catch (const Exception& E) {
        std::fprintf(stderr, "populated-map: %s\n", E.Message.c_str());
        status = 1;
    }
    return status;
}
