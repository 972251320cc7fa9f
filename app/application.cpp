#include "app/application.h"

#include "app/velorin_style.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QList>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <sys/socket.h>
#include <unistd.h>

namespace velorin {
namespace {

bool HasDisplay() {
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
// back: a display that does not answer ends the program with the one line above
// instead of Qt's abort, and otherwise they go out as they came.
QtMessageHandler qtHandler = nullptr;
QList<std::tuple<QtMsgType, QByteArray, QString>> heldMessages;

void HoldWhileConnecting(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(1);
    }
    heldMessages.append({type, QByteArray(context.category), message});
}

void ReleaseHeldMessages() {
    qInstallMessageHandler(qtHandler);
    for (const auto& [type, category, message] : std::as_const(heldMessages))
        qtHandler(type, QMessageLogContext(nullptr, 0, nullptr, category.constData()), message);
    heldMessages.clear();
}

int signalPipe[2] = {-1, -1};

void ForwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

void CloseOnTerminationSignals(QWidget& window) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = ForwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs(kNoDisplay, stderr);
        return nullptr;
    }
    qtHandler = qInstallMessageHandler(HoldWhileConnecting);
    auto app = std::make_unique<QApplication>(argc, argv);
    ReleaseHeldMessages();
    ConfigureApplication(*app);
    return app;
}

void ConfigureApplication(QApplication& app) {
    app.setApplicationName(QStringLiteral("Velorin"));
    app.setDesktopFileName(QStringLiteral("velorin"));
    app.setWindowIcon(AppIcon());
    app.setStyle(new VelorinStyle);
}

} // namespace velorin
