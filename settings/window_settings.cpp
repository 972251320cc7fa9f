#include "settings/window_settings.h"

#include "settings/settings_store.h"

namespace velorin {
namespace {

const QString kFonts = QStringLiteral("Fuentes");
const QString kColor = QStringLiteral("Color");
const QString kOptions = QStringLiteral("Opciones");

} // namespace

WindowSettings LoadWindowSettings(const SettingsStore& store) {
    const SettingsSnapshot file = store.Read();
    const WindowSettings defaults;
    WindowSettings read;
    GridFontSettings& font = read.font;
    font.face = file.ReadText(kFonts, QStringLiteral("Fuente"), defaults.font.face);
    font.points = file.ReadNumber(kFonts, QStringLiteral("Tamanio"), defaults.font.points);
    font.color = file.ReadNumber(kFonts, QStringLiteral("Color"), defaults.font.color);
    font.bold = file.ReadFlag(kFonts, QStringLiteral("Negrita"), defaults.font.bold);
    font.italic = file.ReadFlag(kFonts, QStringLiteral("Italica"), defaults.font.italic);
    read.gridColor = file.ReadNumber(kColor, QStringLiteral("Color"), defaults.gridColor);
    read.logoShown = file.ReadFlag(kOptions, QStringLiteral("Logotipo"), defaults.logoShown);
    read.height = file.ReadNumber(kOptions, QStringLiteral("AltoVentana"), defaults.height);
    read.width = file.ReadNumber(kOptions, QStringLiteral("AnchoVentana"), defaults.width);
    return read;
}

SettingsEdits GridFontEdits(const GridFontSettings& font) {
    return SettingsEdits()
        .Text(kFonts, QStringLiteral("Fuente"), font.face)
        .Number(kFonts, QStringLiteral("Tamanio"), font.points)
        .Number(kFonts, QStringLiteral("Color"), font.color)
        .Flag(kFonts, QStringLiteral("Negrita"), font.bold)
        .Flag(kFonts, QStringLiteral("Italica"), font.italic);
}

SettingsEdits GridColorEdits(std::int32_t color) {
    // Start-up reads this as "Color": keys match without regard to case.
    return SettingsEdits().Number(kColor, QStringLiteral("color"), color);
}

void SaveGridFont(SettingsStore& file, const GridFontSettings& font) { file.Write(GridFontEdits(font)); }

void SaveGridColor(SettingsStore& file, std::int32_t color) { file.Write(GridColorEdits(color)); }

void SaveWindowState(SettingsStore& file, bool logoShown, std::int32_t width, std::int32_t height) {
    file.Write(SettingsEdits()
                   .Flag(kOptions, QStringLiteral("Logotipo"), logoShown)
                   .Number(kOptions, QStringLiteral("AnchoVentana"), width)
                   .Number(kOptions, QStringLiteral("AltoVentana"), height));
}

} // namespace velorin
