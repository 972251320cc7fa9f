// The main window: the month grid, the four navigation buttons, the logo and the
// menu bar from which every command starts. Its title is always the grid's date
// in the locale's long date format.
//
// The controls keep the design's names; what the user sees for each:
//
//   Calendario    the month grid             Calendario1  the "&Almanac" menu
//   AreaCentral   the panel around the grid  Color1       "Color..." (Ctrl+C)
//   PanelSup      the empty strip above it   Salir1       "Quit" (F10)
//   PanelInf      the bottom panel           Opciones1    the "&Options" menu
//   BAnAnt        "Year" back                Cambiarao1   "C&hange year..." (F2)
//   BMesAnt       "Month" back               CamFuen      "&Change font..." (F3)
//   BMesSig       " Month" forward           Fdepoca      "&Age Letter" (Ctrl+E):
//   BAnSig        "Year" forward                          period lettering
//   Logotipo      the logo                   OcLogo       "Hide Logo" (Ctrl+O)
//   RecLogo       the logo's frame           RegulaTam    "Resize window" (Ctrl+V)
//   Dfuentes      the font dialog            N2           the blank item before Help
//   Dcolor        the colour dialog          Ayuda1       the "&Help" menu
//   FCambAnio     the change-year dialog     Acercade1    "About..."
//   AcercaDE      the About box
#pragma once

#include "month/month_grid.h"
#include "platform/host.h"
#include "settings/settings_store.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QWidget;

namespace velorin {

class FontDialog;
class ColorDialog;
class TFCambAnio;
class TAcercaDE;
class WindowFrame;

class TFicha : public QMainWindow {
    Q_OBJECT
public:
    // The grid starts on today's date from `today`, and the About box shows it.
    explicit TFicha(QWidget* parent = nullptr, host::Clock today = host::Today);
    ~TFicha() override;

    // Controls, named as the window lays them out (each also carries its name as objectName).
    QWidget* AreaCentral = nullptr;
    QWidget* PanelSup = nullptr;
    QWidget* PanelInf = nullptr;
    MonthGrid* Calendario = nullptr;
    QPushButton* BAnAnt = nullptr;
    QPushButton* BMesAnt = nullptr;
    QPushButton* BMesSig = nullptr;
    QPushButton* BAnSig = nullptr;
    QFrame* RecLogo = nullptr;
    QLabel* Logotipo = nullptr;

    // Menu: submenus and their items.
    QMenu* Calendario1 = nullptr;
    QMenu* Opciones1 = nullptr;
    QMenu* Ayuda1 = nullptr;
    QAction* Color1 = nullptr;
    QAction* Salir1 = nullptr;
    QAction* Cambiarao1 = nullptr;
    QAction* CamFuen = nullptr;
    QAction* Fdepoca = nullptr;
    QAction* OcLogo = nullptr;
    QAction* RegulaTam = nullptr;
    QAction* N2 = nullptr;
    QAction* Acercade1 = nullptr;

    // The dialogs, made when first opened, owned as the window's children.
    FontDialog* Dfuentes = nullptr;
    ColorDialog* Dcolor = nullptr;
    TFCambAnio* FCambAnio = nullptr;
    TAcercaDE* AcercaDE = nullptr;

    // "Velorin.ini", read at creation and written by the font and colour commands
    // and at every close request.
    SettingsStore SettingsFile{QStringLiteral("Velorin.ini")};
    // Period lettering is on; the menu item's check mark always agrees.
    bool PeriodLetteringOn = false;
    // The border is sizeable; each run starts fixed.
    bool ResizeAllowed = false;
    // The grid's face from just before period lettering was switched on.
    QString SavedFontName;

    // Handlers. Each may throw; callers reach them through Guarded(), which shows
    // the error box.
    void FormCreate();
    void CalendarioChange();
    void Salir1Click();
    bool FormCloseQuery();
    // The session's log-out query (commitDataRequest): the close request's save. A
    // failure shows its box when `mayShowError` says the session manager allows it
    // (asked only then), and goes to standard error otherwise. The close that ends
    // that session then saves again without a second box; a close the user asks
    // for (the close box, Alt+F4, Quit) shows its own failure, so a cancelled
    // log-out hides nothing.
    void SaveForLogOut(const std::function<bool()>& mayShowError);

    // Navigation.
    void BAnAntClick();
    void BMesAntClick();
    void BMesSigClick();
    void BAnSigClick();

    // Appearance.
    void CamFuenClick();
    void DfuentesApply();
    void Color1Click();
    void OcLogoClick();
    void RegulaTamClick();

    // Dialogs and period lettering.
    void Cambiarao1Click();
    void Acercade1Click();
    void LogotipoDblClick();
    void FdepocaClick();

    // The settings load (run by FormCreate) and save (run by FormCloseQuery).
    void LoadSettings();
    void SaveSettings();

    // Writes the caption from the grid's date.
    void UpdateTitle();

    // The window's outer size, its frame included as the window manager reports it
    // (with no window manager, the window's own size); while the frame is not known
    // yet, the outer size asked for. SetOuterSize brings a size no screen can show
    // within the window's minimum and the screen's available area; the window keeps
    // that outer size as its frame becomes known or changes.
    QSize OuterSize() const;
    void SetOuterSize(const QSize& size);
    // What the close saves: the outer size last given to SetOuterSize as it was
    // given, before it was brought within this screen, unless the user has resized
    // the window in this run; then its outer size.
    QSize SizeToSave() const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a dialog modally and gives the focus back to this window afterwards: a
    // window manager left with the focus on the closed dialog (after an error box
    // on top of it, say) would leave no window taking keys.
    int RunModal(QDialog* dialog);
    void BuildControls();
    void BuildButtons();
    void BuildLogo();
    void BuildMenu();
    void EnsureClientScrolls();
    void NavigationClick(int code);
    // Sets the window's own size (menu bar and client, no frame), fixed unless resizing is allowed.
    void ApplyWindowSize(const QSize& size);
    // The size limits for ResizeAllowed: fixed at the window's size, or none.
    void ApplySizeLimits();
    void CentreOuterOnScreen();
    void FollowFrame();
    // A frame newly known or changed: the window keeps its outer size and place.
    void TakeFrame(const QMargins& frame);
    // Gives the client what the frame leaves of the outer rectangle `outer`.
    void FitOuter(const QRect& outer);
    // Asks again for the size last asked for, where the window was given another.
    void HoldAskedSize();
    void FitWhenExposed();

    static constexpr int kBottomPanelHeight = 49;

    host::Clock today_;

    // The last log-out's save failed and said so; the close that follows it is quiet.
    bool logOutFailureReported_ = false;
    // A new title waits to be told to assistive tools (UpdateTitle).
    bool titleToTell_ = false;

    QScrollArea* ClientScroll = nullptr;
    QSize requestedOuterSize_;
    QSize userOuterSize_;
    // The window's own size last asked for; a resize to another while the user may
    // resize the window is the user's.
    QSize askedSize_;
    bool userResized_ = false;
    // While it runs, a fixed window given another size than it asked for asks
    // again, at most this many more times.
    QTimer* sizeHold_ = nullptr;
    int sizeReasksLeft_ = 0;
    // Waits for the first expose to fit the window to its first frame.
    QObject* fitOnExpose_ = nullptr;
    bool shownOnce_ = false;
    // Until then a frame told for the first time is the one the first show meant.
    QDeadlineTimer firstFrameDeadline_;
    WindowFrame* frameWatch_ = nullptr;
    // The frame the window's size and place were last laid out for.
    std::optional<QMargins> frame_;
    // The outer rectangle the first show put the window in.
    QRect placedOuter_;
};

} // namespace velorin
