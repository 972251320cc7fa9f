// The main window: the month grid, the four navigation buttons, the logo and the
// menu bar from which every command starts. Its title is always the grid's date
// in the locale's long date format.
//
// The window is made of objects it owns and wires in one place (buildMenu, the
// command table, and buildButtons): NavigationCommands moves the grid's date,
// AppearanceCommands changes its look, WindowSizeKeeper keeps the window's outer
// size and place, and the settings load and save sit in window_settings_apply.cpp.
//
// Tests and automation (AT-SPI, the real-window suites) find controls by the
// design's objectNames: "Calendario" (grid), "BAnAnt", "BMesAnt", "BMesSig",
// "BAnSig" (year back, month back, month forward, year forward), "Logotipo",
// "ClientScroll"; the menu items "Color1", "Salir1", "Cambiarao1", "CamFuen",
// "Fdepoca", "OcLogo", "RegulaTam", "N2", "Acercade1"; the dialogs "Dfuentes",
// "Dcolor", "FCambAnio", "AcercaDE".
#pragma once

#include "month/month_grid.h"
#include "platform/host.h"
#include "settings/settings_store.h"

#include <QMainWindow>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;

namespace velorin {

class AboutBox;
class AppearanceCommands;
class NavigationCommands;
class WindowSizeKeeper;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The grid starts on today's date from `today`, and the About box shows it.
    explicit MainWindow(QWidget* parent = nullptr, host::Clock today = host::today);
    ~MainWindow() override;

    // The controls, for tests and accessibility.
    QWidget* centralArea() const { return centralArea_; }
    QWidget* topPanel() const { return topPanel_; }
    QWidget* bottomPanel() const { return bottomPanel_; }
    MonthGrid* grid() const { return grid_; }
    QPushButton* yearBackButton() const { return yearBackButton_; }
    QPushButton* monthBackButton() const { return monthBackButton_; }
    QPushButton* monthForwardButton() const { return monthForwardButton_; }
    QPushButton* yearForwardButton() const { return yearForwardButton_; }
    QFrame* logoFrame() const { return logoFrame_; }
    QLabel* logo() const { return logo_; }
    QMenu* almanacMenu() const { return almanacMenu_; }
    QMenu* optionsMenu() const { return optionsMenu_; }
    QMenu* helpMenu() const { return helpMenu_; }
    QAction* colorAction() const { return colorAction_; }
    QAction* quitAction() const { return quitAction_; }
    QAction* changeYearAction() const { return changeYearAction_; }
    QAction* changeFontAction() const { return changeFontAction_; }
    QAction* periodLetteringAction() const { return periodLetteringAction_; }
    QAction* hideLogoAction() const { return hideLogoAction_; }
    QAction* resizeWindowAction() const { return resizeWindowAction_; }
    QAction* blankAction() const { return blankAction_; }
    QAction* aboutAction() const { return aboutAction_; }

    // The objects the window is made of.
    NavigationCommands& navigation() { return *navigation_; }
    AppearanceCommands& appearance() { return *appearance_; }
    WindowSizeKeeper& sizeKeeper() { return *sizeKeeper_; }
    // Made when first asked for: most runs never open it, and start-up stays quick.
    AboutBox* aboutBox();

    // "Velorin.ini", read at creation and written by the font and colour commands
    // and at every close request.
    SettingsStore& settings() { return settings_; }

    // The session's log-out query (commitDataRequest): the close request's save. A
    // failure shows its box when `mayShowError` says the session manager allows it
    // (asked only then), and goes to standard error otherwise. The close that ends
    // that session then saves again without a second box; a close the user asks
    // for (the close box, Alt+F4, Quit) shows its own failure, so a cancelled
    // log-out hides nothing.
    void saveForLogOut(const std::function<bool()>& mayShowError);

    // The settings load (run at creation) and save (run by saveOnClose).
    void loadSettings();
    void saveSettings();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildButtons();
    void buildLogo();
    void buildMenu();
    // Writes the caption from the grid's date.
    void updateTitle();
    // "Quit": the user's own close, whose save failure is shown.
    void onQuit();
    void showAbout();
    // The close request's save; may throw.
    bool saveOnClose();

    static constexpr int kBottomPanelHeight = 49;

    host::Clock today_;
    SettingsStore settings_{QStringLiteral("Velorin.ini")};

    // The last log-out's save failed and said so; the close that follows it is quiet.
    bool logOutFailureReported_ = false;
    // A new title waits to be told to assistive tools (updateTitle).
    bool titleToTell_ = false;

    // Controls, named as the window lays them out.
    QWidget* centralArea_ = nullptr;
    QWidget* topPanel_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    MonthGrid* grid_ = nullptr;
    QPushButton* yearBackButton_ = nullptr;
    QPushButton* monthBackButton_ = nullptr;
    QPushButton* monthForwardButton_ = nullptr;
    QPushButton* yearForwardButton_ = nullptr;
    QFrame* logoFrame_ = nullptr;
    QLabel* logo_ = nullptr;

    // Menu: submenus and their items.
    QMenu* almanacMenu_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QAction* colorAction_ = nullptr;
    QAction* quitAction_ = nullptr;
    QAction* changeYearAction_ = nullptr;
    QAction* changeFontAction_ = nullptr;
    QAction* periodLetteringAction_ = nullptr;
    QAction* hideLogoAction_ = nullptr;
    QAction* resizeWindowAction_ = nullptr;
    QAction* blankAction_ = nullptr;
    QAction* aboutAction_ = nullptr;

    // Children of the window, made in its constructor.
    WindowSizeKeeper* sizeKeeper_ = nullptr;
    NavigationCommands* navigation_ = nullptr;
    AppearanceCommands* appearance_ = nullptr;
    AboutBox* aboutBox_ = nullptr;
};

} // namespace velorin
