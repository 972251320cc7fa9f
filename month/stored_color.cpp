#include "month/stored_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace velorin {
namespace {

// The Windows system colour indices this program meets, as palette roles.
QPalette::ColorRole roleForSystemIndex(int index) {
    switch (index) {
    case 4:
        return QPalette::Window; // menu
    case 5:
        return QPalette::Base; // window
    case 7:
        return QPalette::WindowText; // menu text
    case 8:
        return QPalette::Text; // window text
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button; // button face
    case 16:
        return QPalette::Dark; // button shadow
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light; // button highlight
    case 23:
        return QPalette::ToolTipText; // info text
    case 24:
        return QPalette::ToolTipBase; // info background
    default:
        return QPalette::Window;
    }
}

} // namespace

QColor toQColor(StoredColor color) {
    if (const std::optional<QPalette::ColorRole> role = systemColorRole(color))
        return QGuiApplication::palette().color(QPalette::Active, *role);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

std::optional<QPalette::ColorRole> systemColorRole(StoredColor color) {
    if (color < 0)
        return roleForSystemIndex(color & 0xFF);
    return std::nullopt;
}

StoredColor fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return StoredColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

} // namespace velorin
