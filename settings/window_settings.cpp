/*
 * Maps the window's settings to the keys of three INI sections and back. Loading takes one
 * snapshot and looks each key up in it by name, so the order in the file does not matter; saving
 * builds one edit list and hands it to a single write. A WriteError from that write passes through
 * to the caller.
 */
#include "settings/window_settings.h"

#include "settings/settings_store.h"

namespace velorin {
namespace {

const QString kFonts = QStringLiteral("Fuentes");
const QString kColor = QStringLiteral("Color");
const QString kOptions = QStringLiteral("Opciones");

} // namespace

WindowSettings loadWindowSettings(const SettingsStore& store) {
    const SettingsSnapshot file = store.read();
    // A default-made struct supplies every fallback, so a default is changed in one place, the
    // header.
    const WindowSettings defaults;
    WindowSettings read;
    GridFontSettings& font = read.font;
    font.face = file.readText(kFonts, QStringLiteral("Fuente"), defaults.font.face);
    font.points = file.readNumber(kFonts, QStringLiteral("Tamanio"), defaults.font.points);
    font.color = file.readNumber(kFonts, QStringLiteral("Color"), defaults.font.color);
    // Flags are read as numbers: 2 counts as true, and text that does not parse gives the default.
    font.bold = file.readFlag(kFonts, QStringLiteral("Negrita"), defaults.font.bold);
    font.italic = file.readFlag(kFonts, QStringLiteral("Italica"), defaults.font.italic);
    // The same key name as the font's colour, but in its own section, so the two never meet.
    read.gridColor = file.readNumber(kColor, QStringLiteral("Color"), defaults.gridColor);
    read.logoShown = file.readFlag(kOptions, QStringLiteral("Logotipo"), defaults.logoShown);
    read.height = file.readNumber(kOptions, QStringLiteral("AltoVentana"), defaults.height);
    read.width = file.readNumber(kOptions, QStringLiteral("AnchoVentana"), defaults.width);
    return read;
}

SettingsEdits gridFontEdits(const GridFontSettings& font) {
    return SettingsEdits()
        .text(kFonts, QStringLiteral("Fuente"), font.face)
        .number(kFonts, QStringLiteral("Tamanio"), font.points)
        .number(kFonts, QStringLiteral("Color"), font.color)
        .flag(kFonts, QStringLiteral("Negrita"), font.bold)
        .flag(kFonts, QStringLiteral("Italica"), font.italic);
}

SettingsEdits gridColorEdits(std::int32_t color) {
    // Start-up reads this as "Color": keys match without regard to case.
    return SettingsEdits().number(kColor, QStringLiteral("color"), color);
}

void saveGridFont(SettingsStore& file, const GridFontSettings& font) {
    file.write(gridFontEdits(font));
}

void saveGridColor(SettingsStore& file, std::int32_t color) {
    file.write(gridColorEdits(color));
}

void saveWindowState(SettingsStore& file, bool logoShown, std::int32_t width, std::int32_t height) {
    // One list, one write: the three keys land together, along with any save still waiting in the
    // store.
    file.write(SettingsEdits()
                   .flag(kOptions, QStringLiteral("Logotipo"), logoShown)
                   .number(kOptions, QStringLiteral("AnchoVentana"), width)
                   .number(kOptions, QStringLiteral("AltoVentana"), height));
}

} // namespace velorin
