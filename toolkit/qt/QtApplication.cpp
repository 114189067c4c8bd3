// The toolkit's window-system services on Qt Widgets.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QResource>
#include <QSocketNotifier>
#include <QStyle>

#include "Accessibility.h"
#include "Exceptions.h"
#include "FontSetup.h"
#include "HostWindow.h"
#include "QtApplication.h"
#include "QtConversions.h"

namespace {

QApplication* gQtApp = nullptr;
TCoreServices gCore;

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
        gCore.Protect(gCore.EndRequested);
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

void HoldStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const std::string path = Backend::ExecutablePath();
        const std::string program = path.empty() ? ProgramIdentity().Name : path.substr(path.rfind('/') + 1);
        const std::string line = program + ": " + NoDisplayMessage(std::getenv) + "\n";
        [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, line.data(), line.size());
        std::_Exit(1);
    }
    if (gHeldMessages)
        gHeldMessages->push_back({type, text, context.file, context.line, context.function, context.category});
}

}  // namespace

const TCoreServices& Core() { return gCore; }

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
    const bool triesWayland = platform.empty() ? waylandSession : platform.rfind("wayland", 0) == 0;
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

namespace Backend {

void Initialize(TCoreServices core) {
    gCore = std::move(core);
    if (gQtApp) return;
    // Qt names the program's windows for the window system (their class) after its
    // command line's first word: the program's name.
    static int argc = 1;
    static std::string name = ProgramIdentity().Name;
    static char* argv[] = {name.data(), nullptr};
    PinFontFiles();
    std::vector<THeldMessage> held;
    gHeldMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(HoldStartMessages);
    gQtApp = new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    gHeldMessages = nullptr;
    for (const THeldMessage& m : held)
        qt_message_output(m.type, QMessageLogContext(m.file, m.line, m.function, m.category), m.text);
    QApplication::setQuitOnLastWindowClosed(false);
    // Ties the window to its desktop entry: Wayland's app id, and the icon and name the
    // desktop shows for the running program.
    QGuiApplication::setDesktopFileName(QString::fromStdString(ProgramIdentity().DesktopFileName));
    InstallAccessibility();
}

std::unique_ptr<THostWindow> CreateHostWindow(TAccessibleView& top, THostEvents& events) {
    return std::make_unique<THostWidget>(top, events);
}

int ScrollBarThickness() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void RunLoop() {
    // Only a program that runs its loop can be asked to end; the in-process tests,
    // which never do, keep the default end on a signal.
    WatchEndRequests();
    QApplication::exec();
}

void QuitLoop() {
    if (gQtApp) QApplication::quit();
}

void ProcessEvents() { QApplication::processEvents(QEventLoop::AllEvents); }

void Post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        gQtApp, [task = std::move(task)] { gCore.Protect(task); }, Qt::QueuedConnection);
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
