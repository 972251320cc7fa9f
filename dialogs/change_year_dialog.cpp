#include "dialogs/change_year_dialog.h"

#include "platform/window_placement.h"
#include "platform/window_states.h"
#include "platform/error_display.h"
#include "month/date_core.h"
#include "month/installed_face.h"
#include "month/month_grid.h"
#include "resources/pictures.h"
#include "settings/settings_store.h"
#include "ui_change_year_dialog.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include <string_view>

namespace velorin {

// The controls and where they sit come from the form, change_year_dialog.ui; here
// are their faces, which the form cannot give in pixels, the buttons' glyphs and
// what the controls do. The form's 379 x 202 is the outer 387 x 236 less the frame.
TFCambAnio::TFCambAnio(MonthGrid& grid, QWidget* parent) : QDialog(parent), grid_(grid) {
    Ui::TFCambAnio form;
    form.setupUi(this);
    PanelInf = form.PanelInf;
    BCancelar = form.BCancelar;
    BAceptar = form.BAceptar;
    AreaCliente = form.AreaCliente;
    EtAnio = form.EtAnio;
    EdAnio = form.EdAnio;
    // Sizeable, with the system menu and close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    KeepToFlaggedStates(*this);

    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    EtAnio->setFont(PixelFont(QStringLiteral("Standout"), 27));
    EdAnio->setFont(PixelFont(QStringLiteral("Arrus BT"), 24));
    // Grows to hold its text where a wider face stands in for "Standout".
    EtAnio->resize(EtAnio->size().expandedTo(EtAnio->sizeHint()));
    BCancelar->setIcon(GlyphIcon(QStringLiteral("cancel")));
    BAceptar->setIcon(GlyphIcon(QStringLiteral("ok")));

    EdAnio->KeyPress = &TFCambAnio::EdAnioKeyPress;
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
    PlaceCentredOnce(*this, QSize(387, 236));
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
