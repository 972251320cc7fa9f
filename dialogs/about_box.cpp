#include "dialogs/about_box.h"

#include "month/system_services.h"
#include "dialogs/dialog_placement.h"
#include "resources/pictures.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace velorin {
namespace {

QFont PixelFont(const QString& face, int pixels) {
    QFont font(face);
    font.setPixelSize(pixels);
    return font;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& box,
              const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    // Labels grow from their top left corner to hold their text when the face
    // that stands in for the designed one is wider.
    label->setGeometry(QRect(box.topLeft(), box.size().expandedTo(label->sizeHint())));
    return label;
}

constexpr int kDateHeight = 16;
constexpr int kDateRightMargin = 4; // from the panel's inner edge

} // namespace

TAcercaDE::TAcercaDE(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AcercaDE"));
    setWindowTitle(QStringLiteral("About..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    BuildControls();
    setFixedSize(376, 270);
}

void TAcercaDE::BuildControls() {
    Area = new QFrame(this);
    Area->setObjectName(QStringLiteral("Area"));
    Area->setGeometry(10, 8, 363, 217);
    // Outer bevel lowered, inner raised.
    Area->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Area->setLineWidth(1);

    Imagen = new QLabel(Area);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    Imagen->setGeometry(9, 8, 98, 82);
    Imagen->setScaledContents(true);
    Imagen->setPixmap(LogoPixmap(Imagen->size(), Imagen->devicePixelRatio()));
    Imagen->setAccessibleName(QStringLiteral("Velorin logo"));

    const QFont text13 = PixelFont(QStringLiteral("MS Sans Serif"), 13);
    Producto = Label(Area, "Producto", QStringLiteral("Velorin"), QRect(112, 13, 182, 24),
                     PixelFont(QStringLiteral("Parade"), 21));
    Version = Label(Area, "Version", QStringLiteral("Version 1.0"), QRect(118, 39, 66, 16), text13);
    Credito = Label(Area, "Credito",
                    QStringLiteral("A month calendar for the desktop, by the Velorin developers."),
                    QRect(8, 104, 341, 57), text13);
    Credito->setWordWrap(true);
    Credito->setGeometry(8, 104, 341, 57);
    Credito->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    EtFechaActual = Label(Area, "EtFechaActual", QStringLiteral("Actual Date:"),
                          QRect(9, 170, 80, 19), PixelFont(QStringLiteral("Parade"), 16));
    QPalette black = EtFechaActual->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    EtFechaActual->setPalette(black);
    Fecha = Label(Area, "Fecha", QString(21, QLatin1Char(' ')), QRect(110, 173, 74, kDateHeight),
                  text13);
    Fecha->setAccessibleDescription(QStringLiteral("Today's date"));

    BOK = new QPushButton(QStringLiteral("OK"), this);
    BOK->setObjectName(QStringLiteral("BOK"));
    BOK->setGeometry(160, 236, 75, 25);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
}

void TAcercaDE::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!placed_) {
        placed_ = true;
        CentreOnScreen(*this);
    }
    FormShow();
}

void TAcercaDE::FormShow() {
    Fecha->setText(host::FormatLongDate(host::Today()));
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
