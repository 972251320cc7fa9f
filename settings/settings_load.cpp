// The settings load of the main window's creation and the settings save of its
// close request: the keys of "Velorin.ini" in their fixed order.
#include "app/main_window.h"
#include "settings/font_points.h"
#include "settings/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cstdlib>

namespace velorin {

namespace {

constexpr std::int32_t kDefaultHeight = 399;
constexpr std::int32_t kDefaultWidth = 482;
// A hand-edited size beyond any screen would only make painting crawl.
constexpr int kMaxFontPixels = 1000;

// The one settings object of the run, made at the first load.
SettingsStore& Settings() {
    if (!SettingsFile)
        SettingsFile = new SettingsStore(QStringLiteral("Velorin.ini"));
    return *SettingsFile;
}

double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Size n points, through the screen's dpi. Size 0 (and what rounds to no pixel)
// leaves the height to the platform: the application default font's size, kept
// in points as that font gives it, so that the font command records 0 again. A
// negative size counts as its magnitude.
void ApplyPoints(QFont& font, std::int32_t points) {
    const std::int64_t pixels = std::abs(std::int64_t(PixelHeightFromPoints(points, ScreenDpi())));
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

void TFicha::LoadSettings() {
    SettingsStore& file = Settings();
    Calendario->SetFontName(file.ReadText(QStringLiteral("Fuentes"), QStringLiteral("Fuente"), QStringLiteral("Error")));
    QFont font = Calendario->font();
    ApplyPoints(font, file.ReadNumber(QStringLiteral("Fuentes"), QStringLiteral("Tamanio"), 0));
    Calendario->setFont(font);
    Calendario->SetFontColor(file.ReadNumber(QStringLiteral("Fuentes"), QStringLiteral("Color"), 0));
    // A false flag removes nothing: the design style is regular.
    if (file.ReadFlag(QStringLiteral("Fuentes"), QStringLiteral("Negrita"), false))
        font.setBold(true);
    if (file.ReadFlag(QStringLiteral("Fuentes"), QStringLiteral("Italica"), false))
        font.setItalic(true);
    Calendario->setFont(font);
    Calendario->SetColor(file.ReadNumber(QStringLiteral("Color"), QStringLiteral("Color"), kDefaultGridColor));

    Logotipo->setVisible(file.ReadFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true));
    RecLogo->setVisible(file.ReadFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), true));
    if (Logotipo->isHidden())
        OcLogo->setText(QStringLiteral("Mostrar logotipo"));

    const std::int32_t height = file.ReadNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), kDefaultHeight);
    const std::int32_t width = file.ReadNumber(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), kDefaultWidth);
    SetOuterSize(QSize(width, height));
}

void TFicha::SaveSettings() {
    SettingsStore& file = Settings();
    // Visible to the window: the window itself may be hidden.
    file.WriteFlag(QStringLiteral("Opciones"), QStringLiteral("Logotipo"), Logotipo->isVisibleTo(this));
    const QSize outer = OuterSize();
    file.WriteNumber(QStringLiteral("Opciones"), QStringLiteral("AnchoVentana"), outer.width());
    file.WriteNumber(QStringLiteral("Opciones"), QStringLiteral("AltoVentana"), outer.height());
}

} // namespace velorin
