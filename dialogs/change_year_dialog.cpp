#include "dialogs/change_year_dialog.h"

#include "dialogs/dialog_placement.h"
#include "dialogs/error_display.h"
#include "month/date_core.h"
#include "month/month_grid.h"
#include "resources/pictures.h"
#include "settings/settings_store.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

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

} // namespace

TFCambAnio::TFCambAnio(MonthGrid& grid, QWidget* parent) : QDialog(parent), grid_(grid) {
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
        CentreOnScreen(*this, QSize(387, 236));
    }
    FormShow();
}

void TFCambAnio::FormShow() {
    EdAnio->setFocus();
    EdAnio->setText(QString::number(grid_.Year()));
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
    grid_.SetYear(*year);
}

} // namespace velorin
