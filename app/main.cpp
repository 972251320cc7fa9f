// Velorin: a month calendar. Every run starts on today's date; the command line
// has --help and --version only.
#include "app/application.h"
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    velorin::Startup startup(argc, argv);
    if (startup.Application() == nullptr)
        return startup.ExitCode();
    // The change-year dialog and the About box are made by their commands when
    // first opened, so nothing hidden stands between start and the first paint.
    velorin::TFicha ficha(nullptr, velorin::host::Today);
    velorin::CloseOnTerminationSignals(ficha);
    ficha.show();
    return startup.Application()->exec();
}
