// What the main window keeps in "Velorin.ini": the grid's font and colour, the
// logo's visibility and the window's outer size, as plain values in the keys'
// fixed order. Knows no widget: the window turns these into its look.
#pragma once

#include "settings/settings_edits.h"

#include <QString>

#include <cstdint>

namespace velorin {

class SettingsStore;

// The grid's font as recorded: face name, size in points (0: the platform's
// default height), colour (0x00BBGGRR, or negative for a system colour), and the
// two recorded styles.
struct GridFontSettings {
    QString face;
    std::int32_t points = 0;
    std::int32_t color = 0;
    bool bold = false;
    bool italic = false;
};

struct WindowSettings {
    // A face never chosen reads "Error", which no system has.
    GridFontSettings font{QStringLiteral("Error")};
    std::int32_t gridColor = 16579836; // 0xFCFCFC
    bool logoShown = true;
    std::int32_t width = 482; // outer size, frame included
    std::int32_t height = 399;
};

// Reads the file once and every key from that one read, each falling back to
// WindowSettings' default where it is missing or unreadable.
WindowSettings loadWindowSettings(const SettingsStore& store);

// Each save below is one SettingsStore::Write: its keys are all in the file, or,
// when it throws WriteError, none of them is. A crash never leaves half a font.

// The edits of the two commands' saves below, for a save that does not wait
// (SettingsStore::writeWithoutWaiting).
SettingsEdits gridFontEdits(const GridFontSettings& font);
SettingsEdits gridColorEdits(std::int32_t color);

// The font command's OK: section "Fuentes", keys "Fuente", "Tamanio", "Color",
// "Negrita", "Italica", in this order.
void saveGridFont(SettingsStore& file, const GridFontSettings& font);

// The colour command's OK: section "Color", key "color".
void saveGridColor(SettingsStore& file, std::int32_t color);

// The close request: section "Opciones", keys "Logotipo", "AnchoVentana",
// "AltoVentana", in this order.
void saveWindowState(SettingsStore& file, bool logoShown, std::int32_t width, std::int32_t height);

} // namespace velorin
