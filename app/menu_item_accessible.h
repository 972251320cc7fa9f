// The items of the program's popup menus as assistive technology sees them.
#pragma once

namespace velorin {

// Puts the interface of this file in place for every item of a popup menu; Qt
// keeps a factory once however often it is installed.
//
// Qt's own item tells its shortcut as Qt writes it ("Ctrl+C"), where AT-SPI
// screen readers expect "mnemonic;path;accelerator" in GTK's notation, and so
// never say it as a shortcut. Here each item tells its access key, its path
// through the menu bar and its shortcut that way, its check state whenever it
// can be checked, and stays reachable, said to be unavailable, when disabled.
void installMenuItemAccessibility();

} // namespace velorin
