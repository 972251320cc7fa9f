#include "app/main_window.h"

#include "app/appearance_commands.h"
#include "app/bevel_panel.h"
#include "app/navigation_commands.h"
#include "app/run_modal.h"
#include "app/spaced_menu_bar.h"
#include "app/menu_item_accessible.h"
#include "app/window_accessible.h"
#include "app/window_size_keeper.h"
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
void reportOnStandardError(const std::exception& error) {
    std::fprintf(stderr, "velorin: %s.\n", error.what());
    std::fflush(stderr);
}

// The designed client area, below the menu bar, at 96 dpi.
constexpr QSize kDesignedClientSize{474, 346};
constexpr int kTopPanelHeight = 21;

// The window's faces come from another platform; where they are not installed, the
// nearest free faces of like shape stand in before the generic fallback.
void installFaceSubstitutes() {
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

template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QFrame* panel(QWidget* parent, const char* name, int bevelWidth) {
    return named(new BevelPanel(parent, bevelWidth), name);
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

MainWindow::MainWindow(QWidget* parent, host::Clock today)
    : QMainWindow(parent), today_(std::move(today)) {
    installWindowAccessibility();
    installMenuItemAccessibility();
    setObjectName(QStringLiteral("Ficha"));
    setWindowTitle(QStringLiteral("Velorin"));
    // What a taskbar shows for the window minimised, as the application's title.
    setWindowIconText(QStringLiteral("Velorin"));
    installFaceSubstitutes();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    keepToFlaggedStates(*this);
    sizeKeeper_ = new WindowSizeKeeper(*this, kBottomPanelHeight);
    buildControls();
    buildMenu();
    navigation_ = new NavigationCommands(*this, *grid_, *periodLetteringAction_, *changeFontAction_);
    appearance_ = new AppearanceCommands({*this, *grid_, settings_, *logo_, *logoFrame_,
                                          *hideLogoAction_, *resizeWindowAction_, *sizeKeeper_});
    sizeKeeper_->setOuterSize(kDesignedClientSize + QSize(0, menuBar()->sizeHint().height()));
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        saveForLogOut([&manager] { return manager.allowsErrorInteraction(); });
    });
    loadSettings();
    updateTitle();
    sizeKeeper_->followFrame();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    // The window's own face goes to its client area; the menu bar keeps the
    // desktop's menu font, as menus do everywhere.
    auto* client = named(new QWidget, "Client");
    client->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    client->setMinimumHeight(kBottomPanelHeight);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    centralArea_ = panel(client, "AreaCentral", 1);
    // In a client area lower than the designed one it gives way down to nothing, so
    // that the bottom panel shows whole until the area is lower than the panel.
    centralArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* centralLayout = new QVBoxLayout(centralArea_);
    centralLayout->setContentsMargins(0, 0, 0, 0); // inside the panel's one-pixel bevel
    centralLayout->setSpacing(0);
    topPanel_ = panel(centralArea_, "PanelSup", 0);
    topPanel_->setFixedHeight(kTopPanelHeight);
    grid_ = named(new MonthGrid(centralArea_, today_), "Calendario");
    grid_->setColor(kDefaultGridColor);
    grid_->setFont(pixelFont(QStringLiteral("Stylus"), 21));
    grid_->setStartOfWeek(0);
    centralLayout->addWidget(topPanel_);
    centralLayout->addWidget(grid_, 1);

    bottomPanel_ = panel(client, "PanelInf", 2);
    bottomPanel_->setFixedHeight(kBottomPanelHeight);
    clientLayout->addWidget(centralArea_, 1);
    clientLayout->addWidget(bottomPanel_);
    setCentralWidget(client);
    buildButtons();
    buildLogo();

    // The bottom panel comes first in the tab order, then the grid.
    setTabOrder(yearBackButton_, monthBackButton_);
    setTabOrder(monthBackButton_, monthForwardButton_);
    setTabOrder(monthForwardButton_, yearForwardButton_);
    setTabOrder(yearForwardButton_, grid_);
    yearBackButton_->setFocus();

    connect(grid_, &MonthGrid::changed, this, guarded([this] { updateTitle(); }));
}

void MainWindow::buildButtons() {
    static constexpr std::array<ButtonDesign, 4> kButtons{{
        {"BAnAnt", "Year", "year_back", QRect(22, 7, 75, 36), false, "Previous year"},
        {"BMesAnt", "Month", "month_back", QRect(114, 7, 79, 36), false, "Previous month"},
        {"BMesSig", " Month", "month_forward", QRect(280, 8, 81, 36), true, "Next month"},
        {"BAnSig", "Year", "year_forward", QRect(369, 8, 75, 34), true, "Next year"},
    }};
    std::array<QPushButton*, 4> buttons{};
    QFont captionFont = pixelFont(installedFace(QStringLiteral("Palatia")), 16, true);
    // The captions are plain ASCII: no fallback faces need to be looked up for them.
    captionFont.setStyleStrategy(QFont::NoFontMerging);
    for (std::size_t index = 0; index < kButtons.size(); ++index) {
        const ButtonDesign& design = kButtons[index];
        auto* button =
            named(new QPushButton(QLatin1String(design.caption), bottomPanel_), design.name);
        button->setGeometry(design.geometry);
        button->setFont(captionFont);
        button->setIcon(glyphIcon(QLatin1String(design.glyph)));
        button->setIconSize(QSize(16, 16));
        // The focused button acts as the default one: Enter presses it.
        button->setAutoDefault(true);
        if (design.glyphOnRight)
            button->setLayoutDirection(Qt::RightToLeft);
        button->setAccessibleName(QLatin1String(design.purpose));
        button->installEventFilter(this);
        buttons[index] = button;
    }
    yearBackButton_ = buttons[0];
    monthBackButton_ = buttons[1];
    monthForwardButton_ = buttons[2];
    yearForwardButton_ = buttons[3];
    const std::array<std::pair<QPushButton*, CalendarMove>, 4> moves{{
        {yearBackButton_, CalendarMove::YearBack},
        {monthBackButton_, CalendarMove::MonthBack},
        {monthForwardButton_, CalendarMove::MonthForward},
        {yearForwardButton_, CalendarMove::YearForward},
    }};
    for (const auto& [button, move] : moves)
        connect(button, &QPushButton::clicked, this,
                guarded([this, move = move] { navigation_->move(move); }));
}

void MainWindow::buildLogo() {
    logoFrame_ = panel(bottomPanel_, "RecLogo", 1);
    logoFrame_->setGeometry(213, 6, 46, 38);
    logo_ = named(new QLabel(bottomPanel_), "Logotipo");
    logo_->setGeometry(215, 9, 41, 33);
    // Drawn at the box's device size: stretching the small picture blurs it.
    logo_->setPixmap(logoPixmap(logo_->size(), logo_->devicePixelRatio()));
    logo_->setScaledContents(true);
    logo_->setToolTip(QStringLiteral("Haga doble click aquí"));
    logo_->setToolTipDuration(2500);
    logo_->setAccessibleName(QStringLiteral("Velorin logo"));
    logo_->setAccessibleDescription(QStringLiteral("Double-click for About Velorin"));
    logo_->installEventFilter(this);
}

void MainWindow::buildMenu() {
    auto* bar = new SpacedMenuBar(this);
    setMenuBar(bar);
    bar->setObjectName(QStringLiteral("MenuPrin"));
    almanacMenu_ = named(bar->addMenu(QStringLiteral("&Almanac")), "Calendario1");
    optionsMenu_ = named(bar->addMenu(QStringLiteral("&Options")), "Opciones1");
    // A disabled blank item that pushes "&Help" to the right, with fewer blanks where
    // the desktop's menu font leaves no room for all of them.
    blankAction_ = named(bar->addSpacer(62), "N2");
    helpMenu_ = named(bar->addMenu(QStringLiteral("&Help")), "Ayuda1");

    // The command table: each item, its shortcut and what it runs. An item with no
    // caption is a separator.
    struct Command {
        QMenu* menu;
        const char* name;
        const char* caption = nullptr;
        QKeySequence shortcut = {};
        QAction** action = nullptr;
        std::function<void()> run = {};
    };
    const Command commands[] = {
        {almanacMenu_, "Color1", "Color...", Qt::CTRL | Qt::Key_C, &colorAction_,
         [this] { appearance_->changeColor(); }},
        {almanacMenu_, "N3"},
        {almanacMenu_, "Salir1", "Quit", Qt::Key_F10, &quitAction_, [this] { onQuit(); }},
        {optionsMenu_, "Cambiarao1", "C&hange year...", Qt::Key_F2, &changeYearAction_,
         [this] { navigation_->changeYear(); }},
        {optionsMenu_, "N1"},
        {optionsMenu_, "CamFuen", "&Change font...", Qt::Key_F3, &changeFontAction_,
         [this] { appearance_->changeFont(); }},
        {optionsMenu_, "Fdepoca", "&Age Letter", Qt::CTRL | Qt::Key_E, &periodLetteringAction_,
         [this] { navigation_->togglePeriodLettering(); }},
        {optionsMenu_, "N4"},
        {optionsMenu_, "OcLogo", "Hide Logo", Qt::CTRL | Qt::Key_O, &hideLogoAction_,
         [this] { appearance_->toggleLogo(); }},
        {optionsMenu_, "RegulaTam", "Resize window", Qt::CTRL | Qt::Key_V, &resizeWindowAction_,
         [this] { appearance_->toggleResizable(); }},
        {helpMenu_, "Acercade1", "About...", {}, &aboutAction_, [this] { showAbout(); }},
    };
    for (const Command& command : commands) {
        if (command.caption == nullptr) {
            command.menu->addSeparator()->setObjectName(QLatin1String(command.name));
            continue;
        }
        QAction* action = command.menu->addAction(QString::fromUtf8(command.caption));
        action->setObjectName(QLatin1String(command.name));
        action->setShortcut(command.shortcut);
        connect(action, &QAction::triggered, this, guarded(command.run));
        *command.action = action;
    }
    // Period lettering is a dormant feature of the design: the item is there, checkable
    // and wired, but disabled, as the design ships it.
    periodLetteringAction_->setCheckable(true);
    periodLetteringAction_->setEnabled(false);
    resizeWindowAction_->setCheckable(true);

    // An open menu is named after its title ("Almanac" menu), as a screen reader
    // says where the focus went.
    for (QMenu* menu : {almanacMenu_, optionsMenu_, helpMenu_})
        menu->setAccessibleName(menu->title().remove(QLatin1Char('&')));
}

void MainWindow::updateTitle() {
    const QString title = host::formatLongDate(toQDate(grid_->selectedDate()));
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

void MainWindow::onQuit() {
    // The user's own close: its save's failure is shown, whatever a log-out did.
    logOutFailureReported_ = false;
    close();
}

void MainWindow::showAbout() {
    runModal(*aboutBox(), *this);
}

AboutBox* MainWindow::aboutBox() {
    if (aboutBox_ == nullptr)
        aboutBox_ = new AboutBox(this, today_);
    return aboutBox_;
}

bool MainWindow::saveOnClose() {
    saveSettings();
    return true;
}

void MainWindow::saveForLogOut(const std::function<bool()>& mayShowError) {
    logOutFailureReported_ = false;
    try {
        saveOnClose();
    } catch (const std::exception& error) {
        if (mayShowError())
            showError(error);
        else
            reportOnStandardError(error);
        logOutFailureReported_ = true;
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A save that fails shows its error; the window closes all the same, since the
    // user asked to quit. The close that ends a session whose log-out save has just
    // failed and said so reports on standard error: a second box would only repeat
    // it. A close from the window system (the close box, Alt+F4) is the user's.
    const bool quiet = std::exchange(logOutFailureReported_, false) && !event->spontaneous();
    bool canClose = true;
    if (quiet) {
        try {
            canClose = saveOnClose();
        } catch (const std::exception& error) {
            reportOnStandardError(error);
        }
    } else {
        runGuarded([&] { canClose = saveOnClose(); });
    }
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        host::rereadLongDateFormat();
    QMainWindow::changeEvent(event);
}

bool MainWindow::event(QEvent* event) {
    // Null while the keeper itself is being added as the window's child.
    if (sizeKeeper_ != nullptr)
        sizeKeeper_->windowEvent(event);
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == logo_ && event->type() == QEvent::MouseButtonDblClick) {
        runGuarded([this] { showAbout(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const std::array<QPushButton*, 4> buttons{yearBackButton_, monthBackButton_,
                                              monthForwardButton_, yearForwardButton_};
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
