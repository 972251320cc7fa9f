// The appearance commands of the main window: the grid's font (with a live Apply)
// and background colour, recorded on OK; the logo toggle; the resizable border.
#include "app/main_window.h"

#include "dialogs/color_dialog.h"
#include "platform/error_display.h"
#include "platform/window_geometry.h"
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
int recordedPoints(const QFont& font) {
    if (font.pixelSize() <= 0)
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pointsFromPixelHeight(font.pixelSize(), dpi);
}

} // namespace

void MainWindow::onChangeFont() {
    fontDialog();
    fontDialog_->load(grid_->font(), grid_->fontColor());
    if (runModal(fontDialog_) != QDialog::Accepted)
        return; // Cancel: whatever Apply gave the grid stays, nothing is recorded.

    grid_->setFont(fontDialog_->chosenFont());
    grid_->setFontColor(fontDialog_->color());
    // Recorded from the grid, in this order; a failed write ends the command and the
    // grid keeps its new font.
    const QFont font = grid_->font();
    saveGridFont(settings_, {font.family().left(kMaxFaceLength), recordedPoints(font),
                             grid_->fontColor(), font.weight() > QFont::Normal, font.italic()});
}

void MainWindow::onFontApplied() {
    grid_->setFont(fontDialog_->chosenFont());
    grid_->setFontColor(fontDialog_->color());
}

void MainWindow::onChangeColor() {
    colorDialog();
    // A system colour goes in as the RGB it paints as now.
    colorDialog_->setColor(fromQColor(toQColor(grid_->color())));
    if (runModal(colorDialog_) != QDialog::Accepted)
        return;
    grid_->setColor(colorDialog_->color());
    saveGridColor(settings_, colorDialog_->color());
}

void MainWindow::onToggleLogo() {
    // The image decides; its frame follows it.
    const bool shown = logo_->isVisibleTo(this);
    logo_->setVisible(!shown);
    logoFrame_->setVisible(!shown);
    hideLogoAction_->setText(shown ? QStringLiteral("Mostrar logotipo")
                                   : QStringLiteral("Ocultar logotipo"));
}

void MainWindow::onToggleResize() {
    // Only the size limits change: the window keeps its outer size, its position and
    // its flags (no maximize button); the client takes what the window manager's new
    // frame leaves. Below the bottom panel's height the client area scrolls.
    geometry_->setResizable(!resizeAllowed());
    resizeWindowAction_->setChecked(resizeAllowed());
}

FontDialog* MainWindow::fontDialog() {
    if (!fontDialog_) {
        fontDialog_ = new FontDialog(this);
        connect(fontDialog_, &FontDialog::Apply, this, guarded([this] { onFontApplied(); }));
    }
    return fontDialog_;
}

ColorDialog* MainWindow::colorDialog() {
    if (!colorDialog_)
        colorDialog_ = new ColorDialog(this);
    return colorDialog_;
}

} // namespace velorin
