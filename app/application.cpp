#include "app/application.h"

#include "app/command_line.h"
#include "app/velorin_style.h"
#include "dialogs/text_box_accessible.h"
#include "month/installed_face.h"
#include "resources/pictures.h"
#include "settings/settings_store.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QSocketNotifier>
#include <QStringList>
#include <QTranslator>
#include <QWidget>

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <sys/socket.h>
#include <unistd.h>

namespace velorin {
namespace {

// Qt's face for a desktop that names none of its own is "Sans Serif", a generic
// name no font file carries: at its first text Qt sorts every installed font by its
// likeness to the name (about 5 M instructions before the first paint) and draws in
// the first. That is the first installed face of the families fontconfig's rules
// put in the name's place, found here for a fifth of the cost; it becomes the
// application's face, at the size and style Qt gave. A face the desktop or the user
// names (a platform theme, qt6ct's settings) is a font's own and stays as it is.
bool isGenericFace(const QString& family) {
    for (const char* generic : {"Sans Serif", "Serif", "Monospace", "sans-serif", "serif",
                                "monospace", "sans", "mono", "system-ui"}) {
        if (family.compare(QLatin1String(generic), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void useMatchedDesktopFace(QApplication& app) {
    QFont font = QApplication::font();
    if (!isGenericFace(font.family()))
        return;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return;
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    QStringList families;
    FcChar8* name = nullptr;
    for (int index = 0; FcPatternGetString(pattern, FC_FAMILY, index, &name) == FcResultMatch;
         ++index) {
        // Qt lists the generic names too, as faces of its own making.
        const QString candidate = QString::fromUtf8(reinterpret_cast<const char*>(name));
        if (!isGenericFace(candidate))
            families << candidate;
    }
    FcPatternDestroy(pattern);
    const QString face = firstInstalledFace(families);
    if (face.isEmpty())
        return;
    font.setFamily(face);
    app.setFont(font);
}

bool hasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

constexpr const char* kNoDisplay =
    "velorin: no display to open a window on: set DISPLAY (X11) or WAYLAND_DISPLAY "
    "(Wayland) to one that is running, or run it under xvfb-run.\n";

// While the application object connects to the display, Qt's own messages are held
// back. A display that cannot be reached ends the program with the one line above
// instead of Qt's abort; any other failure to start ends it with Qt's own messages
// as Qt wrote them; otherwise they go out as they came. Qt's handler takes no
// context, hence the file's own state, alive only while connecting.
QtMessageHandler qtHandler = nullptr;
QList<std::tuple<QtMsgType, QByteArray, QString>> heldMessages;

void releaseHeldMessages() {
    qInstallMessageHandler(qtHandler);
    for (const auto& [type, category, message] : std::as_const(heldMessages))
        qtHandler(type, QMessageLogContext(nullptr, 0, nullptr, category.constData()), message);
    heldMessages.clear();
}

// What Qt says when the display named in DISPLAY or WAYLAND_DISPLAY does not answer.
bool displayUnreachable() {
    for (const auto& held : std::as_const(heldMessages)) {
        const QString& message = std::get<2>(held);
        if (message.contains(QLatin1String("could not connect to display")) ||
            message.contains(QLatin1String("Failed to create wl_display")))
            return true;
    }
    return false;
}

void holdWhileConnecting(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    heldMessages.append({type, QByteArray(context.category), message});
    if (type != QtFatalMsg)
        return;
    if (displayUnreachable()) {
        std::fputs(kNoDisplay, stderr);
    } else {
        // The fatal one too, as a critical: Qt's own handler would abort after it.
        std::get<0>(heldMessages.last()) = QtCriticalMsg;
        releaseHeldMessages();
    }
    std::fflush(stderr);
    std::_Exit(1);
}

// Writes `text` to `stream`; false when it could not be written (a closed pipe, a
// full disk).
bool print(std::FILE* stream, const std::string& text) {
    return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

// The signal handler's way into the event loop: it writes a byte to [0], the loop
// reads it from [1]. Set once, before the handler is installed.
int signalPipe[2] = {-1, -1};

// Runs inside whatever the signal interrupted: only async-signal-safe calls, errno
// as it found it, and never a wait. The socket does not block: when it is full, a
// close request is waiting in it already.
void forwardSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

void closeOnTerminationSignals(QWidget& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        // Signals that came together make one close request.
        char bytes[64];
        while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
        }
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A hang-up or an interrupt that the parent set to be ignored (nohup, a shell's
    // background job) stays ignored; the session's end always closes and saves.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction inherited {};
        if (signal != SIGTERM && sigaction(signal, nullptr, &inherited) == 0 &&
            (inherited.sa_flags & SA_SIGINFO) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

Startup::Startup(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    const CommandLine line = readCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        exitCode_ =
            print(stdout,
                  usageText(SettingsStore(QStringLiteral("Velorin.ini")).filePath().toStdString()))
                ? 0
                : 1;
        return;
    case CommandLine::Action::Version:
        exitCode_ = print(stdout, "velorin " VELORIN_VERSION "\n") ? 0 : 1;
        return;
    case CommandLine::Action::Refuse:
        exitCode_ = 2;
        print(stderr, "velorin: unknown argument '" + line.refused + "'\nTry 'velorin --help'.\n");
        return;
    case CommandLine::Action::Run:
        break;
    }
    if (!hasDisplay()) {
        exitCode_ = 1;
        print(stderr, kNoDisplay);
        return;
    }
    qtArguments_ = {arguments[0]};
    if (!line.session.empty())
        qtArguments_.insert(qtArguments_.end(), {"-session", line.session});
    for (std::string& argument : qtArguments_)
        qtArgv_.push_back(argument.data());
    qtArgv_.push_back(nullptr);
    qtArgc_ = int(qtArguments_.size());
    // Reading fontconfig's configuration is a quarter of the work before the first
    // paint, and Qt does it only at the first font it resolves, after connecting to
    // the display: here it runs on another core while Qt connects. Qt's font
    // database then finds it loaded (fontconfig keeps one configuration, made once).
    // One malloc arena for the process: in an arena of its own that thread's
    // configuration would take 0.1 MiB more private memory than in the main heap, and
    // the program's other threads (Qt's X event reader, D-Bus) allocate little. A
    // limit the user sets (MALLOC_ARENA_MAX, glibc's tunables) stays.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr &&
        (tunables == nullptr || std::strstr(tunables, "arena_max") == nullptr))
        mallopt(M_ARENA_MAX, 1);
    std::thread fontConfiguration([] { FcInit(); });
    qtHandler = qInstallMessageHandler(holdWhileConnecting);
    app_ = std::make_unique<QApplication>(qtArgc_, qtArgv_.data());
    releaseHeldMessages();
    fontConfiguration.join();
    configureApplication(*app_);
}

Startup::~Startup() = default;

void installQtTranslations(QApplication& app, const QLocale& locale) {
    // The C locale's texts are Qt's own English.
    if (locale.language() == QLocale::C)
        return;
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // Qt would mirror every window for a right-to-left language's translation; the
    // windows keep their designed places, as without one.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

void configureApplication(QApplication& app) {
    installQtTranslations(app, QLocale::system());
    app.setApplicationName(QStringLiteral("Velorin"));
    app.setDesktopFileName(QStringLiteral("velorin"));
    app.setWindowIcon(appIcon());
    app.setStyle(new VelorinStyle);
    useMatchedDesktopFace(app);
    installWidgetAccessibility();
}

} // namespace velorin
