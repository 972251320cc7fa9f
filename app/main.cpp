// Velorin: a month calendar. Every run starts on today's date; the command line
// has --help and --version only.
#include "app/application.h"
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    velorin::Startup startup(argc, argv);
    if (startup.application() == nullptr)
        return startup.exitCode();
    // The change-year dialog and the About box are made by their commands when
    // first opened, so nothing hidden stands between start and the first paint.
    velorin::MainWindow mainWindow(nullptr, velorin::host::today);
    velorin::closeOnTerminationSignals(mainWindow);
    mainWindow.show();
    return startup.application()->exec();
}
