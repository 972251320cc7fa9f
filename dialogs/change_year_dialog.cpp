#include "dialogs/change_year_dialog.h"

#include "app/error_display.h"
#include "app/main_window.h"
#include "month/date_core.h"
#include "resources/pictures.h"
#include "settings/settings_store.h"

#include <QFocusEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace velorin {
namespace {

QFont PixelFont(const QString& face, int pixels) {
    QFont font(face);
    font.setPixelSize(pixels);
    return font;
}

QFrame* Panel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

// A character the keyboard types, as opposed to a key that only edits or moves
// (Delete, the arrows), which never reach the filter.
bool IsTyped(QChar c) {
    return c != QChar(0x7F);
}

bool IsPrintable(QChar c) {
    return c.unicode() >= 0x20 && c != QChar(0x7F);
}

} // namespace

YearEdit::YearEdit(QWidget* parent) : QLineEdit(parent) {
    // Every typed character comes as a key press, where the filter sees it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void YearEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // With Ctrl, Alt or Meta held a key is a command (Ctrl+V, Ctrl+A) or an access
    // key, and types nothing. Ctrl+Alt together is how some systems bring AltGr's
    // characters: those are typed, through the filter.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held && held != (Qt::ControlModifier | Qt::AltModifier)) {
        QKeyEvent command(event->type(), event->key(), event->modifiers(), QString(),
                          event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QLineEdit::keyPressEvent(&command);
        event->setAccepted(command.isAccepted());
        return;
    }
    QString kept;
    for (QChar c : typed) {
        if (IsTyped(c) && KeyPress)
            KeyPress(c);
        if (!c.isNull())
            kept += c;
    }
    if (kept.isEmpty()) {
        event->accept();
        return;
    }
    const auto printable = std::count_if(kept.begin(), kept.end(), IsPrintable);
    if (printable > 0 && text().size() - selectedText().size() + printable > TypedLimit) {
        event->accept();
        return;
    }
    if (kept == typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent filtered(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                       static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void YearEdit::focusInEvent(QFocusEvent* event) {
    // QLineEdit selects the whole text when Tab or a shortcut brings the focus;
    // this box keeps its text and caret as they were.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        break;
    }
    default:
        QLineEdit::focusInEvent(event);
        break;
    }
}

TFCambAnio::TFCambAnio(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCambAnio"));
    setWindowTitle(QStringLiteral("Change year..."));
    // Sizeable, with the system menu and close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    BuildControls();
    // Outer 387 x 236 less the frame.
    resize(379, 202);
}

void TFCambAnio::BuildControls() {
    AreaCliente = Panel(this, "AreaCliente");
    PanelInf = Panel(this, "PanelInf");
    PanelInf->setFixedHeight(55);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(AreaCliente, 1);
    layout->addWidget(PanelInf);

    BCancelar =
        new QPushButton(GlyphIcon(QStringLiteral("cancel")), QStringLiteral("&Cancel"), PanelInf);
    BCancelar->setObjectName(QStringLiteral("BCancelar"));
    BCancelar->setGeometry(217, 9, 104, 39);
    BAceptar =
        new QPushButton(GlyphIcon(QStringLiteral("ok")), QStringLiteral("&Accept"), PanelInf);
    BAceptar->setObjectName(QStringLiteral("BAceptar"));
    BAceptar->setGeometry(55, 9, 102, 38);
    BAceptar->setDefault(true);
    for (QPushButton* button : {BCancelar, BAceptar})
        button->setIconSize(QSize(18, 18));

    EtAnio = new QLabel(QStringLiteral("Go to year:"), AreaCliente);
    EtAnio->setObjectName(QStringLiteral("EtAnio"));
    EtAnio->setFont(PixelFont(QStringLiteral("Standout"), 27));
    // Grows to hold its text where a wider face stands in for "Standout".
    EtAnio->setGeometry(QRect(QPoint(32, 42), QSize(138, 33).expandedTo(EtAnio->sizeHint())));

    EdAnio = new YearEdit(AreaCliente);
    EdAnio->setObjectName(QStringLiteral("EdAnio"));
    EdAnio->setGeometry(204, 39, 147, 38);
    EdAnio->setFont(PixelFont(QStringLiteral("Arrus BT"), 24));
    EdAnio->setText(QStringLiteral("1999"));
    EdAnio->KeyPress = &TFCambAnio::EdAnioKeyPress;
    EdAnio->setAccessibleName(QStringLiteral("Go to year"));
    EdAnio->setAccessibleDescription(QStringLiteral("A year from 1 to 9999"));

    setTabOrder(BCancelar, BAceptar);
    setTabOrder(BAceptar, EdAnio);

    // The OK kind gives the dialog its result before the click handler runs, so
    // the dialog closes after an error box all the same.
    connect(BAceptar, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        RunGuarded([this] { BAceptarClick(); });
        accept();
    });
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFCambAnio::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brought back from minimised, the dialog keeps what the user typed.
    if (event->spontaneous())
        return;
    if (!placed_) {
        placed_ = true;
        CentreOnScreen(*this);
    }
    FormShow();
}

void TFCambAnio::FormShow() {
    EdAnio->setFocus();
    EdAnio->setText(QString::number(Ficha->Calendario->Year()));
}

void TFCambAnio::EdAnioKeyPress(QChar& key) {
    if (key.unicode() > u'9')
        key = QChar();
}

void TFCambAnio::BAceptarClick() {
    const QString text = EdAnio->text();
    const QByteArray bytes = text.toUtf8();
    const auto year =
        ParseInteger(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!year)
        throw ConvertError("'" + text.toStdString() + "' is not a valid integer value");
    Ficha->Calendario->SetYear(*year);
}

void CentreOnScreen(QWidget& window) {
    QScreen* screen = Ficha != nullptr ? Ficha->screen() : window.screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2,
                area.y() + (area.height() - outer.height()) / 2);
    window.setAttribute(Qt::WA_Moved);
}

void TFicha::Cambiarao1Click() {
    // Made when first needed: most runs never open it, and start-up stays quick.
    if (FCambAnio == nullptr)
        FCambAnio = new TFCambAnio(this);
    RunModal(FCambAnio);
    // Whatever the result: the year may have changed.
    if (PeriodLetteringOn)
        ApplyPeriodLettering();
}

} // namespace velorin
