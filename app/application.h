// Start-up and the ways out: what the program does before its main window is made
// and after the session asks it to end.
#pragma once

#include <memory>

class QApplication;
class QWidget;

namespace velorin {

// Makes the application object, named "Velorin", with the program's icon and style.
// Without a display to open a window on, says so in one line on standard error and
// gives nothing back.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// What the application object is given before the main window is made: its name
// "Velorin" (the title of the error boxes), the desktop entry, the icon and the style.
void ConfigureApplication(QApplication& app);

// A session that ends by SIGTERM or SIGHUP closes `window` as its close box would,
// so the close request saves the settings before the program ends.
void CloseOnTerminationSignals(QWidget& window);

} // namespace velorin
