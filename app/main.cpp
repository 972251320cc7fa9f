// Velorin: a month calendar. Takes no arguments; every run starts on today's date.
#include "app/main_window.h"
#include "dialogs/about_box.h"
#include "dialogs/change_year_dialog.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QProxyStyle>

#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// The logo's hint shows after the pointer has rested on it for 500 ms.
class HintTimingStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return 500;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs("velorin: no display to open a window on: set DISPLAY (X11) or "
                   "WAYLAND_DISPLAY (Wayland), or run it under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velorin"));
    QApplication::setWindowIcon(velorin::AppIcon());
    QApplication::setStyle(new HintTimingStyle);

    velorin::TFicha ficha;
    velorin::FCambAnio = new velorin::TFCambAnio(&ficha);
    velorin::AcercaDE = new velorin::TAcercaDE(&ficha);
    ficha.show();
    return app.exec();
}
