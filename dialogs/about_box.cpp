#include "dialogs/about_box.h"

#include "month/installed_face.h"
#include "month/legible_ink.h"
#include "platform/host.h"
#include "platform/window_placement.h"
#include "platform/window_states.h"
#include "resources/pictures.h"
#include "ui_about_box.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace velorin {
namespace {

constexpr int kDateHeight = 16;
constexpr int kDateRightMargin = 4; // from the panel's inner edge

} // namespace

// The controls and where they sit come from the form, about_box.ui; here are their
// faces, which the form cannot give in pixels, the logo and what the box does.
AboutBox::AboutBox(QWidget* parent, host::Clock today) : QDialog(parent), today_(std::move(today)) {
    Ui::AboutBoxForm form;
    form.setupUi(this);
    area_ = form.Area;
    picture_ = form.Imagen;
    productLabel_ = form.Producto;
    versionLabel_ = form.Version;
    creditLabel_ = form.Credito;
    todayCaption_ = form.EtFechaActual;
    dateLabel_ = form.Fecha;
    okButton_ = form.BOK;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    keepToFlaggedStates(*this);
    setFaces();
    picture_->setPixmap(logoPixmap(picture_->size(), picture_->devicePixelRatio()));
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::setFaces() {
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    const QFont text13 = pixelFont(QStringLiteral("MS Sans Serif"), 13);
    productLabel_->setFont(pixelFont(QStringLiteral("Parade"), 21));
    versionLabel_->setFont(text13);
    creditLabel_->setFont(text13);
    todayCaption_->setFont(pixelFont(QStringLiteral("Parade"), 16));
    dateLabel_->setFont(text13);
    letterDateCaption();
    // Designed as 21 blanks, which a form does not keep; every show puts the date in.
    dateLabel_->setText(QString(21, QLatin1Char(' ')));
    // Labels grow from their top left corner to hold their text when the face
    // that stands in for the designed one is wider.
    for (QLabel* label : {productLabel_, versionLabel_, todayCaption_, dateLabel_})
        label->resize(label->size().expandedTo(label->sizeHint()));
}

void AboutBox::letterDateCaption() {
    todayCaption_->setPalette(withLegibleWindowText(palette(), Qt::black));
}

void AboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The caption's own palette keeps its ink; a new desktop palette needs a new look at it.
    if (event->type() == QEvent::PaletteChange && todayCaption_ != nullptr)
        letterDateCaption();
}

void AboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    placeCentredOnce(*this);
    prepareShow();
}

void AboutBox::prepareShow() {
    const QString today = host::formatLongDate(today_());
    dateLabel_->setText(today);
    // A screen reader reads, as a dialog opens, the labels of three words or more:
    // the short ones are heard within their neighbours', the name with its version,
    // the date with its caption.
    productLabel_->setAccessibleName(productLabel_->text() + QStringLiteral(", ") +
                                     versionLabel_->text());
    dateLabel_->setAccessibleName(todayCaption_->text() + QLatin1Char(' ') + today);
    // The label grows with its text from its left edge, as wide as the date needs;
    // a date longer than the panel has room for (Portuguese, Lithuanian...) wraps
    // onto the lines free below it rather than being cut at the panel's edge.
    dateLabel_->setWordWrap(false);
    const int room = area_->contentsRect().right() - kDateRightMargin - dateLabel_->x() + 1;
    const int wanted = std::max(74, dateLabel_->sizeHint().width());
    if (wanted <= room) {
        dateLabel_->resize(wanted, kDateHeight);
    } else {
        dateLabel_->setWordWrap(true);
        dateLabel_->resize(room, std::max(kDateHeight, dateLabel_->heightForWidth(room)));
    }
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velorin
