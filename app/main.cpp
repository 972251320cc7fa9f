// Velorin: a month calendar. Takes no arguments; every run starts on today's date.
#include "app/application.h"
#include "app/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    const auto app = velorin::StartApplication(argc, argv);
    if (!app)
        return 1;
    // The change-year dialog and the About box are made by their commands when
    // first opened, so nothing hidden stands between start and the first paint.
    velorin::TFicha ficha;
    velorin::CloseOnTerminationSignals(ficha);
    ficha.show();
    return app->exec();
}
