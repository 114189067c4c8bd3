/*
 * Runs the program's main form inside a test and drives it as a user would. SetUp gives the test a
 * data folder with a sample icon file, points the environment there, then starts the toolkit and
 * shows Form1; TearDown undoes this and reports the dialogs no check has taken. Mouse calls become
 * Qt events sent to the form's host widget, with the held buttons remembered between calls.
 * Answers to prompts are queued before the click that opens them, and the log is taken afterwards.
 * The remaining functions find computers by component name or describe the form's components for
 * comparison.
 */
#include "ProgramFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Application.h"
#include "SpeedButton.h"
#include "ToolBar.h"

namespace classroom_test {

namespace {

// Every test runs as the program does, with its identity handed to the toolkit first.
class ProgramIdentitySet : public testing::Environment {
public:
    void SetUp() override { SetProgramIdentity(kClassroomMapIdentity); }
};
// The variable exists for its initialiser, which registers the environment before main runs.
// GoogleTest owns the object from then on, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const gIdentity = testing::AddGlobalTestEnvironment(new ProgramIdentitySet);

}  // namespace

// --- Icon files ----------------------------------------------------------------------------

namespace {
// Indexed by row first, then column. All six colours differ, so a flipped or shifted picture
// cannot look right.
constexpr std::uint32_t kSampleColours[kSampleIconHeight][kSampleIconWidth] = {
    {0xFF0000, 0x00FF00, 0x0000FF},
    {0xFFFF00, 0x008080, 0x102030},
};
}  // namespace

Bytes SampleIcon() {
    return Bitmap24(kSampleIconWidth, kSampleIconHeight, [](int x, int y) { return kSampleColours[y][x]; });
}

// The bitmap has no alpha, while a decoded pixel is opaque, so full alpha is added: (1, 0) gives
// 0xFF00FF00.
std::uint32_t SampleIconPixel(int x, int y) { return 0xFF000000u | kSampleColours[y][x]; }

// --- The program ------------------------------------------------------------------------------

namespace {

QtMessageHandler gPreviousHandler = nullptr;

// The offscreen platform cannot grab the pointer or pass size hints on, and says so at
// every grab and every prompt; the grab itself is checked through Qt's own record.
void QuietAboutGrabs(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (gPreviousHandler) gPreviousHandler(type, context, message);
}

}  // namespace

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Falls back on text after the number, on zero and on negatives: "12" gives 12, but "12x" and
    // "0" give the fallback. Text without any digits leaves end at its first character and falls
    // back too.
    return (*end == '\0' && value > 0) ? value : fallback;
}

std::string ToString(QPoint p) {
    std::ostringstream text;
    text << "(" << p.x() << "," << p.y() << ")";
    return text.str();
}

const char* ButtonName(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return "left";
    case Qt::RightButton: return "right";
    case Qt::MiddleButton: return "middle";
    default: return "?";
    }
}

// Turns a point inside a control into one on the form, which is what the mouse functions take. The
// saturating sum guards against overflow for controls placed near the limits of int.
QPoint At(const TControl* control, int x, int y) {
    const TPoint origin = control->OriginInForm();
    return {SaturatingAdd(origin.X, x), SaturatingAdd(origin.Y, y)};
}

void ProgramTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "classroom-unit-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so pattern holds the real folder name
    // afterwards. If it fails, SetUp ends here, but TearDown still runs.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    FDataHome = pattern;
    if (const char* old = std::getenv("XDG_DATA_HOME")) FOldDataHome = old;
    ::setenv("XDG_DATA_HOME", FDataHome.c_str(), 1);
    // The system's data folders are an empty place of the test's own, so that an installed
    // copy of the program's sample icon never stands in for a file a test removed.
    if (const char* old = std::getenv("XDG_DATA_DIRS")) FOldDataDirs = old;
    ::setenv("XDG_DATA_DIRS", (FDataHome / "system").c_str(), 1);
    WriteIconFile(SampleIcon());

    // As the program starts.
    Application->Initialize();
    // Installed once for the whole run. A second install would return QuietAboutGrabs as the
    // previous handler, and passing a message on would then call itself without end.
    if (!gPreviousHandler) gPreviousHandler = qInstallMessageHandler(QuietAboutGrabs);
    Form1 = nullptr;
    Application->CreateForm(Form1);
    Form1->Show();
    Dialogs = std::make_unique<ModalDriver>();
    Dialogs->Snapshot = [this] { return DescribeComponents(); };
}

void ProgramTest::TearDown() {
    // Null when SetUp stopped early.
    if (Dialogs) {
        // A box that showed without the test looking at it is a failure of the test's case.
        const DialogLog unseen = Dialogs->Take();
        for (const ErrorSeen& e : unseen.errors) ADD_FAILURE() << "error display not checked: " << e.text;
        for (const PromptSeen& p : unseen.prompts) ADD_FAILURE() << "prompt not checked: " << p.caption;
        for (const std::string& p : unseen.problems) ADD_FAILURE() << p;
        // Goes before Form1 is deleted, because its Snapshot reads the form's components.
        Dialogs.reset();
    }
    delete Form1;
    Form1 = nullptr;
    // A test may end in the middle of a drag; the flag and the mouse capture are cleared so that
    // the next one starts without them.
    Dragging = false;
    ReleaseCapture();
    // A variable with no saved value is removed, not set to an empty string.
    if (FOldDataHome)
        ::setenv("XDG_DATA_HOME", FOldDataHome->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    if (FOldDataDirs)
        ::setenv("XDG_DATA_DIRS", FOldDataDirs->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_DIRS");
    std::error_code ignored;
    // The error code keeps a failed removal from throwing. The check for an empty path covers a
    // SetUp that never got its folder.
    if (!FDataHome.empty()) std::filesystem::remove_all(FDataHome, ignored);
}

std::filesystem::path ProgramTest::IconFile() const {
    return FDataHome / "classroom-map" / "drives" / "d" / "Project" / "icon" / "AddPc.bmp";
}

void ProgramTest::WriteIconFile(const Bytes& bytes) {
    std::filesystem::create_directories(IconFile().parent_path());
    std::ofstream out(IconFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
}

void ProgramTest::RemoveIconFile() { std::filesystem::remove(IconFile()); }

QWidget* ProgramTest::Host() const { return dynamic_cast<QWidget*>(Form1->Host()); }

DialogLog ProgramTest::Add(std::vector<Answer> answers) {
    // The answers must be waiting before the click, since the prompts open while the click is
    // being handled. When Click returns they have been dealt with, and the log can be taken.
    Dialogs->Queue(std::move(answers));
    Click(At(Form1->SpeedButton1, Form1->SpeedButton1->Width() / 2, Form1->SpeedButton1->Height() / 2));
    return Dialogs->Take();
}

Computer ProgramTest::AddComputer(const std::string& name, int x, int y) {
    // The prompts come in a fixed order: name, x, y. Failures are recorded without stopping, so
    // the returned Computer may hold null pointers.
    const DialogLog log = Add({Ok(name), Ok(std::to_string(x)), Ok(std::to_string(y))});
    EXPECT_EQ(log.prompts.size(), 3u) << "adding " << name;
    for (const ErrorSeen& e : log.errors) ADD_FAILURE() << "adding " << name << ": " << e.text;
    for (const std::string& p : log.problems) ADD_FAILURE() << "adding " << name << ": " << p;
    Computer c = Find(name);
    EXPECT_NE(c.icon, nullptr) << "adding " << name;
    EXPECT_NE(c.label, nullptr) << "adding " << name;
    return c;
}

Computer ProgramTest::Find(const std::string& name) const {
    // A computer is a pair of components tied by name: "PC1" for the icon and "PC1Label" for the
    // label. Either pointer is null if its component is missing or of another type.
    return {dynamic_cast<TImage*>(Form1->FindComponent(name)),
            dynamic_cast<TLabel*>(Form1->FindComponent(name + "Label"))};
}

std::vector<Computer> ProgramTest::Computers() const {
    std::vector<Computer> out;
    for (TComponent* c : Form1->Components()) {
        auto* icon = dynamic_cast<TImage*>(c);
        // Image1 is a TImage as well but does not count as a computer.
        if (!icon || icon == Form1->Image1) continue;
        out.push_back({icon, dynamic_cast<TLabel*>(Form1->FindComponent(icon->Name() + "Label"))});
    }
    return out;
}

namespace {

const char* KindOf(const TComponent* c) {
    // The first match wins, so a class has to be tested before any class it derives from.
    if (dynamic_cast<const TSpeedButton*>(c)) return "TSpeedButton";
    if (dynamic_cast<const TImage*>(c)) return "TImage";
    if (dynamic_cast<const TLabel*>(c)) return "TLabel";
    if (dynamic_cast<const TToolBar*>(c)) return "TToolBar";
    if (dynamic_cast<const TPanel*>(c)) return "TPanel";
    return "?";
}

}  // namespace

std::vector<std::string> ProgramTest::DescribeComponents() const {
    std::vector<std::string> out;
    if (!Form1) return out;
    for (const TComponent* c : Form1->Components()) {
        // A line reads like 'PC1' TImage in Form1 at 40,60 size 32x32, with " hidden" added for an
        // invisible control. Position is relative to the parent.
        std::ostringstream line;
        line << "'" << c->Name() << "' " << KindOf(c);
        if (auto* control = dynamic_cast<const TControl*>(c)) {
            const TWinControl* parent = control->Parent();
            line << " in "
                 << (parent == Form1              ? "Form1"
                     : parent == Form1->DragPanel ? "DragPanel"
                     : parent                     ? "'" + parent->Name() + "'"
                                                  : "nothing");
            line << " at " << control->Left() << "," << control->Top() << " size " << control->Width() << "x"
                 << control->Height() << (control->Visible() ? "" : " hidden");
        }
        out.push_back(line.str());
    }
    return out;
}

std::vector<const TComponent*> ProgramTest::ComponentIdentities() const {
    // Compares components by address, so one replaced by another of the same name and place can be
    // told apart.
    return {Form1->Components().begin(), Form1->Components().end()};
}

void ProgramTest::SendMouse(int type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QWidget* host = Host();
    const QPointF local(p);
    QMouseEvent event(static_cast<QEvent::Type>(type), local, local, host->mapToGlobal(local), button, buttons,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the form's handlers have finished on return and the event can
    // live on the stack.
    QApplication::sendEvent(host, &event);
}

void ProgramTest::Press(QPoint p, Qt::MouseButton button) {
    // Added before sending, as Qt counts the pressed button among the held ones in a press event.
    FHeld |= button;
    SendMouse(QEvent::MouseButtonPress, p, button, FHeld);
}

void ProgramTest::DoubleClickPress(QPoint p, Qt::MouseButton button) {
    // Qt sends this event in place of the second press, so the button counts as held until
    // Release.
    FHeld |= button;
    SendMouse(QEvent::MouseButtonDblClick, p, button, FHeld);
}

void ProgramTest::Release(QPoint p, Qt::MouseButton button) {
    // Removed before sending: in a release event Qt no longer lists the button as held.
    FHeld &= ~Qt::MouseButtons(button);
    SendMouse(QEvent::MouseButtonRelease, p, button, FHeld);
}

void ProgramTest::Move(QPoint p) { SendMouse(QEvent::MouseMove, p, Qt::NoButton, FHeld); }

void ProgramTest::MoveWithButtons(QPoint p, Qt::MouseButtons buttons) {
    // Leaves FHeld alone, so a test can report buttons that differ from those it pressed.
    SendMouse(QEvent::MouseMove, p, Qt::NoButton, buttons);
}

void ProgramTest::Click(QPoint p) {
    Press(p, Qt::LeftButton);
    Release(p, Qt::LeftButton);
}

}  // namespace classroom_test
