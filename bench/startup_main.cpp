// Velorin as app/main.cpp starts it, with the first-paint probe on its main window:
// the program the start-up benchmark measures.
#include "app/application.h"
#include "app/main_window.h"
#include "bench/startup_probe.h"

#include <QApplication>

int main(int argc, char** argv) {
    velorin::Startup startup(argc, argv);
    if (startup.application() == nullptr)
        return startup.exitCode();
    velorin::MainWindow mainWindow(nullptr, velorin::host::today);
    velorin::closeOnTerminationSignals(mainWindow);
    velorin::bench::exitAfterFirstPaint(&mainWindow);
    mainWindow.show();
    return startup.application()->exec();
}
