// The toolkit's window-system services on Qt Widgets.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QResource>
#include <QSocketNotifier>
#include <QStyle>

#include "Accessibility.h"
#include "CoreServices.h"
#include "Exceptions.h"
#include "FontSetup.h"
#include "QtApplication.h"
#include "QtConversions.h"
#include "WindowSystem.h"

namespace {

QApplication* gQtApp = nullptr;

// A request from outside to end the program (the desktop session ending, `kill`, Ctrl+C
// in a terminal) closes the main window as if its close box had been clicked, so the
// program ends the way it always does and exits with 0. The signal handler only writes a
// byte to a pipe; the event loop reads it. A second request ends the program at once.
int gEndRequestPipe[2] = {-1, -1};

extern "C" void OnEndRequest(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(gEndRequestPipe[1], &byte, 1);
}

void WatchEndRequests() {
    if (gEndRequestPipe[0] >= 0 || ::pipe2(gEndRequestPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gEndRequestPipe[0], QSocketNotifier::Read, gQtApp);
    QObject::connect(notifier, &QSocketNotifier::activated, gQtApp, [] {
        char byte;
        while (::read(gEndRequestPipe[0], &byte, 1) > 0) {
        }
        Core().Protect(Core().EndRequested);
    });
    struct sigaction action {};
    action.sa_handler = OnEndRequest;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Qt ends the process with an abort when it cannot reach a display. While it starts,
// its messages are held back: when it fails, the user gets one line that says which
// display was tried and the program exits with 1; when it starts, they are let through.
struct THeldMessage {
    QtMsgType type;
    QString text;
    const char* file;
    int line;
    const char* function;
    const char* category;
};
std::vector<THeldMessage>* gHeldMessages = nullptr;

// Says the message on standard error in one line under the program's name.
void SayLine(const std::string& message) {
    const std::string path = Backend::ExecutablePath();
    const std::string program = path.empty() ? ProgramIdentity().Name : path.substr(path.rfind('/') + 1);
    const std::string line = program + ": " + message + "\n";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
}

// Says the message and ends the program at once with 1: nothing more runs, not even the
// clean-up of windows whose window system is gone.
[[noreturn]] void EndWithLine(const std::string& message) {
    // More than one of Qt's threads may report it (on Wayland, the thread that reads the
    // display and the main one): the first says it and ends the program, any other waits
    // for that end rather than say it again.
    static std::atomic_flag ending = ATOMIC_FLAG_INIT;
    if (ending.test_and_set())
        for (;;) ::pause();
    SayLine(message);
    std::_Exit(1);
}

void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) EndWithLine(NoDisplayMessage(std::getenv));
    if (gHeldMessages)
        gHeldMessages->push_back({type, text, context.file, context.line, context.function, context.category});
}

// Once running, Qt reports a display that went away (its server or compositor ended, the
// connection broke) with a warning and then ends the process with exit(), whose clean-up
// would destroy the program's windows after Qt's own state is gone. The report ends the
// program at once instead, in one line of its own; every other message goes on as before.
QtMessageHandler gMessagesBefore = nullptr;

void EndWhenTheDisplayGoes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("The X11 connection broke")) ||
        text.startsWith(QLatin1String("The Wayland connection")))
        EndWithLine(LostDisplayMessage(QGuiApplication::platformName().toStdString(), std::getenv));
    gMessagesBefore(type, context, text);
}

// Qt ends the process with exit() when it cannot go on; from inside the event loop that
// is never the program's own ending (which returns from the loop first), and the clean-up
// exit() runs would destroy windows Qt can no longer handle: the process ends at once.
bool gInLoop = false;

extern "C" void EndAtOnceFromInsideTheLoop() {
    if (gInLoop) std::_Exit(1);
}

}  // namespace

std::string NoDisplayMessage(const std::function<const char*(const char*)>& environment) {
    auto variable = [&](const char* name) -> std::string {
        const char* value = environment(name);
        return value ? value : "";
    };
    const std::string platform = variable("QT_QPA_PLATFORM");
    const std::string x11 = variable("DISPLAY");
    const std::string wayland = variable("WAYLAND_DISPLAY");
    // Without a platform named, Qt tries Wayland first in a Wayland session, then X11.
    const bool waylandSession = !wayland.empty() || variable("XDG_SESSION_TYPE") == "wayland";
    const bool triesWayland = platform.empty() ? waylandSession : IsWaylandPlatform(QString::fromStdString(platform));
    const bool triesX11 =
        platform.empty() ? !x11.empty() || !waylandSession : platform.find("xcb") != std::string::npos;
    const std::string waylandName =
        "the Wayland display '" + (wayland.empty() ? std::string("wayland-0") : wayland) + "'";
    const std::string x11Name =
        x11.empty() ? std::string("a display: DISPLAY is not set") : "the display '" + x11 + "'";
    if (triesWayland && triesX11)
        return "cannot connect to " + waylandName + " nor to " +
               (x11.empty() ? "an X display" : "the X display '" + x11 + "'");
    if (triesWayland) return "cannot connect to " + waylandName;
    if (triesX11) return "cannot connect to " + x11Name;
    return "cannot start the window system '" + platform + "'";
}

std::string LostDisplayMessage(const std::string& platform,
                               const std::function<const char*(const char*)>& environment) {
    auto variable = [&](const char* name) -> std::string {
        const char* value = environment(name);
        return value ? value : "";
    };
    if (IsWaylandPlatform(QString::fromStdString(platform))) {
        const std::string wayland = variable("WAYLAND_DISPLAY");
        return "lost the connection to the Wayland display '" + (wayland.empty() ? "wayland-0" : wayland) + "'";
    }
    return "lost the connection to the display '" + variable("DISPLAY") + "'";
}

namespace Backend {

void Initialize(TCoreServices core) {
    KeepCoreServices(std::move(core));
    if (gQtApp) return;
    // Qt names the program's windows for the window system (their class) after its
    // command line's first word: the program's name.
    static int argc = 1;
    static std::string name = ProgramIdentity().Name;
    static char* argv[] = {name.data(), nullptr};
    std::vector<THeldMessage> held;
    gHeldMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
    gQtApp = new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    gHeldMessages = nullptr;
    for (const THeldMessage& m : held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
    gMessagesBefore = qInstallMessageHandler(EndWhenTheDisplayGoes);
    std::atexit(EndAtOnceFromInsideTheLoop);
    // The program runs, but every text it shows would be empty boxes: the user is told why.
    if (!SomeFontDrawsTheTexts()) SayLine("no font can draw the program's texts");
    QApplication::setQuitOnLastWindowClosed(false);
    // Ties the window to its desktop entry: Wayland's app id, and the icon and name the
    // desktop shows for the running program.
    QGuiApplication::setDesktopFileName(QString::fromStdString(ProgramIdentity().DesktopFileName));
    InstallAccessibility();
}

int ScrollBarThickness() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void RunLoop() {
    // Only a program that runs its loop can be asked to end; the in-process tests,
    // which never do, keep the default end on a signal.
    WatchEndRequests();
    gInLoop = true;
    QApplication::exec();
    gInLoop = false;
}

void QuitLoop() {
    if (gQtApp) QApplication::quit();
}

void ProcessEvents() { QApplication::processEvents(QEventLoop::AllEvents); }

void Post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        gQtApp, [task = std::move(task)] { Core().Protect(task); }, Qt::QueuedConnection);
}

}  // namespace Backend

namespace Backend {

std::vector<std::uint8_t> ReadResource(const std::string& name) {
    // Read in place from the program's own data, without a file device.
    const QResource resource(QStringLiteral(":/forms/") + ToQString(name));
    if (!resource.isValid() || resource.data() == nullptr) throw EFOpenError("Cannot open file " + name);
    const QByteArray bytes = resource.uncompressedData();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string ExecutablePath() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    // Where no /proc is mounted (a bare chroot, such as a freshly made package build root),
    // the name the program was started by still gives its title.
    return program_invocation_name ? program_invocation_name : std::string();
}

void SetApplicationIcon(const Pixels& icon) {
    if (icon.Empty()) return;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(WrapPixels(icon).copy())));
}

void SetApplicationName(const std::string& name) { QApplication::setApplicationName(ToQString(name)); }

}  // namespace Backend
