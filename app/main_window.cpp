#include "app/main_window.h"

#include "app/bevel_panel.h"
#include "app/spaced_menu_bar.h"
#include "app/window_accessible.h"
#include "dialogs/about_box.h"
#include "platform/error_display.h"
#include "platform/host.h"
#include "platform/window_states.h"
#include "month/installed_face.h"
#include "month/qdate_conversion.h"
#include "resources/pictures.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSessionManager>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace velorin {

namespace {

// A failure nobody may be asked about (the session manager allows no
// interaction): one line, as the box would word it.
void ReportOnStandardError(const std::exception& error) {
    std::fprintf(stderr, "velorin: %s.\n", error.what());
    std::fflush(stderr);
}

// The designed client area, below the menu bar, at 96 dpi.
constexpr QSize kDesignedClientSize{474, 346};
constexpr int kTopPanelHeight = 21;

// The window's faces come from another platform; where they are not installed, the
// nearest free faces of like shape stand in before the generic fallback.
void InstallFaceSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Palatia"), {QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Stylus"), {QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")});
        QFont::insertSubstitutions(QStringLiteral("Standout"), {QStringLiteral("URW Bookman"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Arrus BT"), {QStringLiteral("C059"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Parade"), {QStringLiteral("Z003"), QStringLiteral("DejaVu Serif")});
        // A grid whose face was never chosen is named "Error", which no system has:
        // it is drawn in the desktop's own face.
        QFont::insertSubstitution(QStringLiteral("Error"), QApplication::font().family());
        return true;
    }();
    (void)installed;
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QFrame* Panel(QWidget* parent, const char* name, int bevelWidth) {
    return Named(new BevelPanel(parent, bevelWidth), name);
}

struct ButtonDesign {
    const char* name;
    const char* caption;
    const char* glyph;
    QRect geometry;
    bool glyphOnRight;
    const char* purpose; // what a screen reader says: the caption alone is ambiguous
};

} // namespace

TFicha::TFicha(QWidget* parent, host::Clock today) : QMainWindow(parent), today_(std::move(today)) {
    InstallWindowAccessibility();
    setObjectName(QStringLiteral("Ficha"));
    setWindowTitle(QStringLiteral("Velorin"));
    // What a taskbar shows for the window minimised, as the application's title.
    setWindowIconText(QStringLiteral("Velorin"));
    InstallFaceSubstitutes();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    KeepToFlaggedStates(*this);
    BuildControls();
    BuildMenu();
    SetOuterSize(kDesignedClientSize + QSize(0, menuBar()->sizeHint().height()));
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        SaveForLogOut([&manager] { return manager.allowsErrorInteraction(); });
    });
    FormCreate();
    FollowFrame();
}

TFicha::~TFicha() = default;

void TFicha::BuildControls() {
    // The window's own face goes to its client area; the menu bar keeps the
    // desktop's menu font, as menus do everywhere.
    auto* client = Named(new QWidget, "Client");
    client->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    client->setMinimumHeight(kBottomPanelHeight);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    AreaCentral = Panel(client, "AreaCentral", 1);
    // In a client area lower than the designed one it gives way down to nothing, so
    // that the bottom panel shows whole until the area is lower than the panel.
    AreaCentral->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* centralLayout = new QVBoxLayout(AreaCentral);
    centralLayout->setContentsMargins(0, 0, 0, 0); // inside the panel's one-pixel bevel
    centralLayout->setSpacing(0);
    PanelSup = Panel(AreaCentral, "PanelSup", 0);
    PanelSup->setFixedHeight(kTopPanelHeight);
    Calendario = Named(new MonthGrid(AreaCentral, today_), "Calendario");
    Calendario->SetColor(kDefaultGridColor);
    Calendario->setFont(PixelFont(QStringLiteral("Stylus"), 21));
    Calendario->SetStartOfWeek(0);
    centralLayout->addWidget(PanelSup);
    centralLayout->addWidget(Calendario, 1);

    PanelInf = Panel(client, "PanelInf", 2);
    PanelInf->setFixedHeight(kBottomPanelHeight);
    clientLayout->addWidget(AreaCentral, 1);
    clientLayout->addWidget(PanelInf);
    setCentralWidget(client);
    BuildButtons();
    BuildLogo();

    // The bottom panel comes first in the tab order, then the grid.
    setTabOrder(BAnAnt, BMesAnt);
    setTabOrder(BMesAnt, BMesSig);
    setTabOrder(BMesSig, BAnSig);
    setTabOrder(BAnSig, Calendario);
    BAnAnt->setFocus();

    connect(Calendario, &MonthGrid::OnChange, this, Guarded([this] { CalendarioChange(); }));
}

void TFicha::BuildButtons() {
    static constexpr std::array<ButtonDesign, 4> kButtons{{
        {"BAnAnt", "Year", "year_back", QRect(22, 7, 75, 36), false, "Previous year"},
        {"BMesAnt", "Month", "month_back", QRect(114, 7, 79, 36), false, "Previous month"},
        {"BMesSig", " Month", "month_forward", QRect(280, 8, 81, 36), true, "Next month"},
        {"BAnSig", "Year", "year_forward", QRect(369, 8, 75, 34), true, "Next year"},
    }};
    std::array<QPushButton*, 4> buttons{};
    QFont captionFont = PixelFont(InstalledFace(QStringLiteral("Palatia")), 16, true);
    // The captions are plain ASCII: no fallback faces need to be looked up for them.
    captionFont.setStyleStrategy(QFont::NoFontMerging);
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        const ButtonDesign& design = kButtons[index];
        auto* button = Named(new QPushButton(QLatin1String(design.caption), PanelInf), design.name);
        button->setGeometry(design.geometry);
        button->setFont(captionFont);
        button->setIcon(GlyphIcon(QLatin1String(design.glyph)));
        button->setIconSize(QSize(16, 16));
        // The focused button acts as the default one: Enter presses it.
        button->setAutoDefault(true);
        if (design.glyphOnRight)
            button->setLayoutDirection(Qt::RightToLeft);
        button->setAccessibleName(QLatin1String(design.purpose));
        button->installEventFilter(this);
        buttons[index] = button;
    }
    BAnAnt = buttons[0];
    BMesAnt = buttons[1];
    BMesSig = buttons[2];
    BAnSig = buttons[3];
    connect(BAnAnt, &QPushButton::clicked, this, Guarded([this] { BAnAntClick(); }));
    connect(BMesAnt, &QPushButton::clicked, this, Guarded([this] { BMesAntClick(); }));
    connect(BMesSig, &QPushButton::clicked, this, Guarded([this] { BMesSigClick(); }));
    connect(BAnSig, &QPushButton::clicked, this, Guarded([this] { BAnSigClick(); }));
}

void TFicha::BuildLogo() {
    RecLogo = Panel(PanelInf, "RecLogo", 1);
    RecLogo->setGeometry(213, 6, 46, 38);
    Logotipo = Named(new QLabel(PanelInf), "Logotipo");
    Logotipo->setGeometry(215, 9, 41, 33);
    // Drawn at the box's device size: stretching the small picture blurs it.
    Logotipo->setPixmap(LogoPixmap(Logotipo->size(), Logotipo->devicePixelRatio()));
    Logotipo->setScaledContents(true);
    Logotipo->setToolTip(QStringLiteral("Haga doble click aquí"));
    Logotipo->setToolTipDuration(2500);
    Logotipo->setAccessibleName(QStringLiteral("Velorin logo"));
    Logotipo->setAccessibleDescription(QStringLiteral("Double-click for About Velorin"));
    Logotipo->installEventFilter(this);
}

void TFicha::BuildMenu() {
    auto* bar = new SpacedMenuBar(this);
    setMenuBar(bar);
    bar->setObjectName(QStringLiteral("MenuPrin"));
    const auto item = [this](QMenu* menu, const char* name, const char* caption,
                             const QKeySequence& shortcut, void (TFicha::*handler)()) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, Guarded([this, handler] { (this->*handler)(); }));
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QLatin1String(name));
    };

    Calendario1 = Named(bar->addMenu(QStringLiteral("&Almanac")), "Calendario1");
    Color1 = item(Calendario1, "Color1", "Color...", QKeySequence(Qt::CTRL | Qt::Key_C),
                  &TFicha::Color1Click);
    separator(Calendario1, "N3");
    Salir1 = item(Calendario1, "Salir1", "Quit", QKeySequence(Qt::Key_F10), &TFicha::Salir1Click);

    Opciones1 = Named(bar->addMenu(QStringLiteral("&Options")), "Opciones1");
    Cambiarao1 = item(Opciones1, "Cambiarao1", "C&hange year...", QKeySequence(Qt::Key_F2),
                      &TFicha::Cambiarao1Click);
    separator(Opciones1, "N1");
    CamFuen = item(Opciones1, "CamFuen", "&Change font...", QKeySequence(Qt::Key_F3),
                   &TFicha::CamFuenClick);
    Fdepoca = item(Opciones1, "Fdepoca", "&Age Letter", QKeySequence(Qt::CTRL | Qt::Key_E),
                   &TFicha::FdepocaClick);
    Fdepoca->setCheckable(true);
    Fdepoca->setEnabled(false);
    separator(Opciones1, "N4");
    OcLogo = item(Opciones1, "OcLogo", "Hide Logo", QKeySequence(Qt::CTRL | Qt::Key_O),
                  &TFicha::OcLogoClick);
    RegulaTam = item(Opciones1, "RegulaTam", "Resize window", QKeySequence(Qt::CTRL | Qt::Key_V),
                     &TFicha::RegulaTamClick);
    RegulaTam->setCheckable(true);

    // A disabled blank item that pushes "&Help" to the right, with fewer blanks where
    // the desktop's menu font leaves no room for all of them.
    N2 = Named(bar->AddSpacer(62), "N2");

    Ayuda1 = Named(bar->addMenu(QStringLiteral("&Help")), "Ayuda1");
    Acercade1 = item(Ayuda1, "Acercade1", "About...", QKeySequence(), &TFicha::Acercade1Click);
}

void TFicha::FormCreate() {
    LoadSettings();
    UpdateTitle();
}

void TFicha::UpdateTitle() {
    const QString title = host::FormatLongDate(ToQDate(Calendario->SelectedDate()));
    if (title == windowTitle())
        return;
    setWindowTitle(title);
    // Qt tells assistive tools nothing of a new title; a screen reader would keep
    // reading the date it first saw. Told once the command is done: a button on
    // the 31st retitles the window up to three times, and the screen reader speaks
    // the window's new name, the date the button reached, as the focus stays on the
    // button. After a move in the grid, whose focused day is told first, it knows
    // the name already and says nothing more.
    if (QAccessible::isActive() && !titleToTell_) {
        titleToTell_ = true;
        QTimer::singleShot(0, this, [this] {
            titleToTell_ = false;
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        });
    }
}

void TFicha::CalendarioChange() { UpdateTitle(); }

void TFicha::Salir1Click() {
    // The user's own close: its save's failure is shown, whatever a log-out did.
    logOutFailureReported_ = false;
    close();
}

void TFicha::Acercade1Click() {
    // Made when first needed: most runs never open it, and start-up stays quick.
    if (AcercaDE == nullptr)
        AcercaDE = new TAcercaDE(this, today_);
    RunModal(AcercaDE);
}

void TFicha::LogotipoDblClick() { Acercade1Click(); }

int TFicha::RunModal(QDialog* dialog) {
    const int result = dialog->exec();
    if (isVisible() && !isActiveWindow())
        activateWindow();
    return result;
}

bool TFicha::FormCloseQuery() {
    SaveSettings();
    return true;
}

void TFicha::SaveForLogOut(const std::function<bool()>& mayShowError) {
    logOutFailureReported_ = false;
    try {
        FormCloseQuery();
    } catch (const std::exception& error) {
        if (mayShowError())
            ShowError(error);
        else
            ReportOnStandardError(error);
        logOutFailureReported_ = true;
    }
}

void TFicha::closeEvent(QCloseEvent* event) {
    // A save that fails shows its error; the window closes all the same, since the
    // user asked to quit. The close that ends a session whose log-out save has just
    // failed and said so reports on standard error: a second box would only repeat
    // it. A close from the window system (the close box, Alt+F4) is the user's.
    const bool quiet = std::exchange(logOutFailureReported_, false) && !event->spontaneous();
    bool canClose = true;
    if (quiet) {
        try {
            canClose = FormCloseQuery();
        } catch (const std::exception& error) {
            ReportOnStandardError(error);
        }
    } else {
        RunGuarded([&] { canClose = FormCloseQuery(); });
    }
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TFicha::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        host::RereadLongDateFormat();
    QMainWindow::changeEvent(event);
}

bool TFicha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Logotipo && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { LogotipoDblClick(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const std::array<QPushButton*, 4> buttons{BAnAnt, BMesAnt, BMesSig, BAnSig};
    const auto found = std::find(buttons.begin(), buttons.end(), watched);
    if (found == buttons.end())
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // Arrow keys move among the panel's buttons, wrapping around.
    const int index = int(found - buttons.begin());
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = 3;
        break;
    default:
        return false;
    }
    buttons[std::size_t((index + step) % 4)]->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace velorin
