// The main window as assistive technology sees it, with a way to tell the user
// what changed while the focus stays where it is.
#pragma once

#include <QString>

class QWidget;

namespace velorin {

// Puts the main window's interface in place; the first call does, later calls do
// nothing. The window calls it as it is made.
void installWindowAccessibility();

// Tells a listening screen reader `message` (the date a button reached, say)
// without moving the focus: the window holds a notification, which shows each
// message as it comes. Orca speaks a notification when it shows; Qt of this
// generation has no announcement of its own, and a screen reader cannot read the
// window's new name from Qt's name-change event (it carries the window, not its
// name). Does nothing while no screen reader listens.
void announce(QWidget& window, const QString& message);

} // namespace velorin
