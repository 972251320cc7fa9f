/*
 * Asks Qt for the primary screen at each call, so nothing is cached.
 */
#include "platform/screen_dpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace velorin {

double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace velorin
