// Velorin as app/main.cpp starts it, with the first-paint probe on its main window:
// the program the start-up benchmark measures.
#include "app/application.h"
#include "app/main_window.h"
#include "bench/startup_probe.h"

#include <QApplication>

int main(int argc, char** argv) {
    velorin::Startup startup(argc, argv);
    if (startup.Application() == nullptr)
        return startup.ExitCode();
    velorin::TFicha ficha(nullptr, velorin::host::Today);
    velorin::CloseOnTerminationSignals(ficha);
    velorin::bench::ExitAfterFirstPaint(&ficha);
    ficha.show();
    return startup.Application()->exec();
}
