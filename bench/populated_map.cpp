// The real program with computers already on its map, for the benchmarks that drive it from
// outside (a drag step, an add). It starts as main() does, puts CLASSROOM_BENCH_COMPUTERS
// computers (default 10) on the window the way the Add command puts them, one every 64
// pixels, 100 to a row, and once its loop runs tells the driving client on standard output
// where things are:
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

#include "Application.h"
#include "DriveFiles.h"
#include "Label.h"
#include "SysUtils.h"
#include "Unit1.h"

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 100;
constexpr int kPitch = 64;
// The carried computer: on the visible part of the first row, with neighbours left and
// right once there are enough computers, so its neighbourhood is the same for every count.
constexpr int kCarried = 5;

TImage* AddComputer(TForm1* form, int index) {
    const std::string name = "PC" + std::to_string(index + 1);
    auto* icon = new TImage(form);
    icon->SetParent(form);
    icon->SetName(name);
    icon->SetLeft(8 + (index % kColumns) * kPitch);
    icon->SetTop(84 + (index / kColumns) * kPitch);
    icon->Picture()->LoadFromFile(kIconFile);
    icon->SetWidth(32);
    icon->SetHeight(32);
    icon->SetStretch(true);
    icon->OnMouseUp = [form](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        form->Image1MouseUp(s, b, sh, x, y);
    };
    icon->OnMouseDown = [form](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        form->Image1MouseDown(s, b, sh, x, y);
    };
    icon->OnMouseMove = [form](TObject* s, TShiftState sh, int x, int y) { form->Image1MouseMove(s, sh, x, y); };
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetName(name + "Label");
    label->SetLeft(icon->Left());
    label->SetTop(SaturatingAdd(icon->Top(), icon->Height()));
    label->SetCaption(name);
    return icon;
}

void TellWhereThingsAre(TImage* carried) {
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
        TImage* carried = nullptr;
        for (int i = 0; i < computers; ++i) {
            TImage* made = AddComputer(Form1, i);
            if (i == kCarried || !carried) carried = made;
        }
        QTimer::singleShot(0, [carried] { TellWhereThingsAre(carried); });
        Application->Run();
    } catch (const Exception& E) {
        std::fprintf(stderr, "populated-map: %s\n", E.Message.c_str());
        status = 1;
    }
    return status;
}
