// A palette as a colour scheme file gives it, for the tests of lettering on it.
#pragma once

#include <QColor>
#include <QPalette>

namespace velorin::testing {

// A palette of the given grounds and text colours in the active and inactive
// groups (the base and its text as the window and its text); the roles not named
// keep the light default's.
inline QPalette colorScheme(QColor button, QColor buttonText, QColor window, QColor windowText) {
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, buttonText);
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, windowText);
        palette.setColor(group, QPalette::Base, window);
        palette.setColor(group, QPalette::Text, windowText);
    }
    return palette;
}

} // namespace velorin::testing
