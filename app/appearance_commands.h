// The appearance commands of the main window: the grid's font (with a live Apply)
// and background colour, recorded on OK; the logo toggle; the resizable border.
#pragma once

#include <QObject>

class QAction;
class QFrame;
class QLabel;
class QWidget;

namespace velorin {

class ColorDialog;
class FontDialog;
class MonthGrid;
class SettingsStore;
class WindowSizeKeeper;

class AppearanceCommands : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget& window;
        MonthGrid& grid;
        SettingsStore& settings;
        QLabel& logo;
        QFrame& logoFrame;
        QAction& hideLogo;
        QAction& resizeWindow;
        WindowSizeKeeper& sizeKeeper;
    };
    explicit AppearanceCommands(const Parts& parts);

    // "&Change font...": Apply shows the font on the grid at once; OK records it.
    void changeFont();
    // "Color...": the grid's background, recorded on OK.
    void changeColor();
    // "Hide Logo" / "Mostrar logotipo".
    void toggleLogo();
    // "Resize window": the border becomes sizeable, or fixed again.
    void toggleResizable();

    // Each made when first asked for.
    FontDialog* fontDialog();
    ColorDialog* colorDialog();

private:
    // Tells a screen reader the grid's font after Apply.
    void announceAppliedFont();

    Parts parts_;
    FontDialog* fontDialog_ = nullptr;
    ColorDialog* colorDialog_ = nullptr;
};

} // namespace velorin
