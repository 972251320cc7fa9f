// The settings load of the main window's creation and the settings save of its
// close request: the recorded values turned into the window's look and back.
#include "app/main_window.h"

#include "app/window_size_keeper.h"

#include "platform/screen_dpi.h"
#include "settings/font_points.h"
#include "settings/window_settings.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>

#include <algorithm>
#include <cstdlib>

namespace velorin {

namespace {

// A hand-edited size beyond any screen would only make painting crawl.
constexpr int kMaxFontPixels = 1000;

// Size n points, through the screen's dpi. Size 0 (and what rounds to no pixel)
// leaves the height to the platform: the application default font's size, kept
// in points as that font gives it, so that the font command records 0 again. A
// negative size counts as its magnitude.
void applyPoints(QFont& font, std::int32_t points) {
    const std::int64_t pixels = std::abs(std::int64_t(pixelHeightFromPoints(points, screenDpi())));
    if (pixels == 0) {
        const QFont standard = QApplication::font();
        if (standard.pixelSize() > 0)
            font.setPixelSize(standard.pixelSize());
        else
            font.setPointSizeF(standard.pointSizeF());
        return;
    }
    font.setPixelSize(int(std::min<std::int64_t>(pixels, kMaxFontPixels)));
}

} // namespace

void MainWindow::loadSettings() {
    const WindowSettings settings = loadWindowSettings(settings_);
    grid_->setFontName(settings.font.face);
    QFont font = grid_->font();
    applyPoints(font, settings.font.points);
    grid_->setFont(font);
    grid_->setFontColor(settings.font.color);
    // A false flag removes nothing: the design style is regular.
    if (settings.font.bold)
        font.setBold(true);
    if (settings.font.italic)
        font.setItalic(true);
    grid_->setFont(font);
    grid_->setColor(settings.gridColor);

    logo_->setVisible(settings.logoShown);
    logoFrame_->setVisible(settings.logoShown);
    if (!settings.logoShown)
        hideLogoAction_->setText(QStringLiteral("Mostrar logotipo"));
    sizeKeeper_->setOuterSize(QSize(settings.width, settings.height));
}

void MainWindow::saveSettings() {
    // Visible to the window: the window itself may be hidden.
    const QSize outer = sizeKeeper_->sizeToSave();
    saveWindowState(settings_, logo_->isVisibleTo(this), outer.width(), outer.height());
}

} // namespace velorin
