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
TAcercaDE::TAcercaDE(QWidget* parent, host::Clock today)
    : QDialog(parent), today_(std::move(today)) {
    Ui::TAcercaDE form;
    form.setupUi(this);
    Area = form.Area;
    Imagen = form.Imagen;
    Producto = form.Producto;
    Version = form.Version;
    Credito = form.Credito;
    EtFechaActual = form.EtFechaActual;
    Fecha = form.Fecha;
    BOK = form.BOK;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    KeepToFlaggedStates(*this);
    SetFaces();
    Imagen->setPixmap(LogoPixmap(Imagen->size(), Imagen->devicePixelRatio()));
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TAcercaDE::SetFaces() {
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    const QFont text13 = PixelFont(QStringLiteral("MS Sans Serif"), 13);
    Producto->setFont(PixelFont(QStringLiteral("Parade"), 21));
    Version->setFont(text13);
    Credito->setFont(text13);
    EtFechaActual->setFont(PixelFont(QStringLiteral("Parade"), 16));
    Fecha->setFont(text13);
    LetterDateCaption();
    // Designed as 21 blanks, which a form does not keep; every show puts the date in.
    Fecha->setText(QString(21, QLatin1Char(' ')));
    // Labels grow from their top left corner to hold their text when the face
    // that stands in for the designed one is wider.
    for (QLabel* label : {Producto, Version, EtFechaActual, Fecha})
        label->resize(label->size().expandedTo(label->sizeHint()));
}

void TAcercaDE::LetterDateCaption() {
    EtFechaActual->setPalette(WithLegibleWindowText(palette(), Qt::black));
}

void TAcercaDE::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The caption's own palette keeps its ink; a new desktop palette needs a new look at it.
    if (event->type() == QEvent::PaletteChange && EtFechaActual != nullptr)
        LetterDateCaption();
}

void TAcercaDE::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    PlaceCentredOnce(*this);
    FormShow();
}

void TAcercaDE::FormShow() {
    Fecha->setText(host::FormatLongDate(today_()));
    // The label grows with its text from its left edge, as wide as the date needs;
    // a date longer than the panel has room for (Portuguese, Lithuanian...) wraps
    // onto the lines free below it rather than being cut at the panel's edge.
    Fecha->setWordWrap(false);
    const int room = Area->contentsRect().right() - kDateRightMargin - Fecha->x() + 1;
    const int wanted = std::max(74, Fecha->sizeHint().width());
    if (wanted <= room) {
        Fecha->resize(wanted, kDateHeight);
    } else {
        Fecha->setWordWrap(true);
        Fecha->resize(room, std::max(kDateHeight, Fecha->heightForWidth(room)));
    }
}

void TAcercaDE::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velorin
