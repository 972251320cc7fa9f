// The appearance commands of the main window: the grid's font (with a live Apply)
// and background colour, recorded on OK; the logo toggle; the resizable border.
#include "app/main_window.h"

#include "dialogs/color_dialog.h"
#include "platform/error_display.h"
#include "dialogs/font_dialog.h"
#include "settings/font_points.h"
#include "settings/window_settings.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace velorin {

namespace {

// The grid font's size in points, as recorded; 0 when its height is left to the platform.
int RecordedPoints(const QFont& font) {
    if (font.pixelSize() <= 0)
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return PointsFromPixelHeight(font.pixelSize(), dpi);
}

} // namespace

void TFicha::CamFuenClick() {
    if (!Dfuentes) {
        Dfuentes = new FontDialog(this);
        connect(Dfuentes, &FontDialog::Apply, this, Guarded([this] { DfuentesApply(); }));
    }
    Dfuentes->Load(Calendario->font(), Calendario->FontColor());
    if (RunModal(Dfuentes) != QDialog::Accepted)
        return; // Cancel: whatever Apply gave the grid stays, nothing is recorded.

    Calendario->setFont(Dfuentes->Font());
    Calendario->SetFontColor(Dfuentes->Color());
    // Recorded from the grid, in this order, without waiting on another copy's save;
    // a failed write is shown and the grid keeps its new font.
    const QFont font = Calendario->font();
    SettingsFile.WriteWithoutWaiting(GridFontEdits({font.family().left(MaxFaceLength), RecordedPoints(font),
                                                     Calendario->FontColor(), font.weight() > QFont::Normal,
                                                     font.italic()}),
                                     ShowError);
}

void TFicha::DfuentesApply() {
    Calendario->setFont(Dfuentes->Font());
    Calendario->SetFontColor(Dfuentes->Color());
}

void TFicha::Color1Click() {
    if (!Dcolor)
        Dcolor = new ColorDialog(this);
    // A system colour goes in as the RGB it paints as now.
    Dcolor->SetColor(FromQColor(ToQColor(Calendario->Color())));
    if (RunModal(Dcolor) != QDialog::Accepted)
        return;
    Calendario->SetColor(Dcolor->Color());
    SettingsFile.WriteWithoutWaiting(GridColorEdits(Dcolor->Color()), ShowError);
}

void TFicha::OcLogoClick() {
    // The image decides; its frame follows it.
    const bool shown = Logotipo->isVisibleTo(this);
    Logotipo->setVisible(!shown);
    RecLogo->setVisible(!shown);
    OcLogo->setText(shown ? QStringLiteral("Mostrar logotipo") : QStringLiteral("Ocultar logotipo"));
}

void TFicha::RegulaTamClick() {
    ResizeAllowed = !ResizeAllowed;
    RegulaTam->setChecked(ResizeAllowed);
    // Only the size limits change: the window keeps its outer size, its position and
    // its flags (no maximize button); the client takes what the window manager's new
    // frame leaves. Below the bottom panel's height the client area scrolls.
    ApplySizeLimits();
}

} // namespace velorin
