#include "dialogs/change_year_dialog.h"

#include "platform/window_placement.h"
#include "platform/window_states.h"
#include "platform/error_display.h"
#include "month/date_core.h"
#include "month/installed_face.h"
#include "month/month_grid.h"
#include "resources/pictures.h"
#include "platform/integer_text.h"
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
ChangeYearDialog::ChangeYearDialog(MonthGrid& grid, QWidget* parent)
    : QDialog(parent), grid_(grid) {
    Ui::ChangeYearForm form;
    form.setupUi(this);
    bottomPanel_ = form.PanelInf;
    cancelButton_ = form.BCancelar;
    okButton_ = form.BAceptar;
    clientArea_ = form.AreaCliente;
    yearCaption_ = form.EtAnio;
    yearEdit_ = form.EdAnio;
    // Sizeable, with the system menu and close box only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    keepToFlaggedStates(*this);

    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    yearCaption_->setFont(pixelFont(QStringLiteral("Standout"), 27));
    yearEdit_->setFont(pixelFont(QStringLiteral("Arrus BT"), 24));
    // Grows to hold its text where a wider face stands in for "Standout".
    yearCaption_->resize(yearCaption_->size().expandedTo(yearCaption_->sizeHint()));
    cancelButton_->setIcon(glyphIcon(QStringLiteral("cancel")));
    okButton_->setIcon(glyphIcon(QStringLiteral("ok")));

    yearEdit_->keyFilter = &ChangeYearDialog::filterYearKey;
    // The OK kind gives the dialog its result before the click handler runs, so
    // the dialog closes after an error box all the same.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);
        runGuarded([this] { acceptYear(); });
        accept();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangeYearDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Brought back from minimised, the dialog keeps what the user typed.
    if (event->spontaneous())
        return;
    placeCentredOnce(*this, QSize(387, 236));
    prepareShow();
}

void ChangeYearDialog::prepareShow() {
    yearEdit_->setFocus();
    yearEdit_->setText(QString::number(grid_.year()));
}

void ChangeYearDialog::filterYearKey(char32_t& key) {
    if (key > u'9' && !QChar::isDigit(key))
        key = 0;
}

std::optional<std::int32_t> ChangeYearDialog::yearFromText(const QString& text) {
    QString western;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isDigit(c))
            western += QChar(char16_t(u'0' + QChar::digitValue(c)));
        else
            western += QChar::fromUcs4(c);
    }
    const QByteArray bytes = western.toUtf8();
    return parseInteger(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void ChangeYearDialog::acceptYear() {
    const QString text = yearEdit_->text();
    const auto year = yearFromText(text);
    if (!year)
        throw ConvertError("'" + text.toStdString() + "' is not a valid integer value");
    grid_.setYear(*year);
}

} // namespace velorin
