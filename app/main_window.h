// The main window: the month grid, the four navigation buttons, the logo and the
// menu bar from which every command starts. Its title is always the grid's date
// in the locale's long date format.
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
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;

namespace velorin {

class FontDialog;
class ColorDialog;
class ChangeYearDialog;
class AboutBox;
class WindowGeometry;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The grid starts on today's date from `today`, and the About box shows it.
    explicit MainWindow(QWidget* parent = nullptr, host::Clock today = host::today);
    ~MainWindow() override;

    // The controls, for tests and accessibility; each also carries its design name as
    // its objectName (see the list at the top).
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
    // The dialogs, each made when first asked for: most runs never open one, and
    // start-up stays quick.
    FontDialog* fontDialog();
    ColorDialog* colorDialog();
    ChangeYearDialog* changeYearDialog();
    AboutBox* aboutBox();
    SettingsStore& settings() { return settings_; }
    bool periodLetteringOn() const { return periodLetteringOn_; }
    bool resizeAllowed() const;
    const QString& savedFontName() const { return savedFontName_; }

    // Handlers. Each may throw; callers reach them through guarded(), which shows
    // the error box.
    void loadOnCreate();
    void onGridChanged();
    void onQuit();
    bool saveOnClose();
    // The session's log-out query (commitDataRequest): the close request's save. A
    // failure shows its box when `mayShowError` says the session manager allows it
    // (asked only then), and goes to standard error otherwise. The close that ends
    // that session then saves again without a second box; a close the user asks
    // for (the close box, Alt+F4, Quit) shows its own failure, so a cancelled
    // log-out hides nothing.
    void saveForLogOut(const std::function<bool()>& mayShowError);

    // Navigation.
    void onYearBack();
    void onMonthBack();
    void onMonthForward();
    void onYearForward();

    // Appearance.
    void onChangeFont();
    void onFontApplied();
    void onChangeColor();
    void onToggleLogo();
    void onToggleResize();

    // Dialogs and period lettering.
    void onChangeYear();
    void onAbout();
    void onLogoDoubleClicked();
    void onTogglePeriodLettering();

    // The settings load (run by loadOnCreate) and save (run by saveOnClose).
    void loadSettings();
    void saveSettings();

    // Writes the caption from the grid's date.
    void updateTitle();

    // The window's outer size, its frame included as the window manager reports it
    // (with no window manager, the window's own size), kept by WindowGeometry: see
    // platform/window_geometry.h for what setOuterSize and sizeToSave do with it.
    QSize outerSize() const;
    void setOuterSize(const QSize& size);
    QSize sizeToSave() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a dialog modally and gives the focus back to this window afterwards: a
    // window manager left with the focus on the closed dialog (after an error box
    // on top of it, say) would leave no window taking keys.
    int runModal(QDialog* dialog);
    void buildControls();
    void buildButtons();
    void buildLogo();
    void buildMenu();
    void ensureClientScrolls();
    // Lets the client scroll where a fixed `client` size leaves it lower than the
    // bottom panel, or where the window becomes resizable (an empty size).
    void fitClient(const QSize& client);
    void navigate(int code);
    static constexpr int kBottomPanelHeight = 49;
    // The designed client area's width, that of the bottom row of buttons.
    static constexpr int kDesignedClientWidth = 474;

    host::Clock today_;

    // The last log-out's save failed and said so; the close that follows it is quiet.
    bool logOutFailureReported_ = false;
    // A new title waits to be told to assistive tools (updateTitle).
    bool titleToTell_ = false;

    QScrollArea* clientScroll_ = nullptr;
    // The window's outer size and place, as its frame becomes known or changes.
    WindowGeometry* geometry_ = nullptr;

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

    // The dialogs, made when first opened, owned as the window's children.
    FontDialog* fontDialog_ = nullptr;
    ColorDialog* colorDialog_ = nullptr;
    ChangeYearDialog* changeYearDialog_ = nullptr;
    AboutBox* aboutBox_ = nullptr;

    // "Velorin.ini", read at creation and written by the font and colour commands
    // and at every close request.
    SettingsStore settings_{QStringLiteral("Velorin.ini")};
    // Period lettering is on; the menu item's check mark always agrees.
    bool periodLetteringOn_ = false;
    // The grid's face from just before period lettering was switched on.
    QString savedFontName_;
};

} // namespace velorin
