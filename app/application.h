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

// A session that ends by SIGTERM or SIGHUP closes `window` as its close box would,
// so the close request saves the settings before the program ends.
void CloseOnTerminationSignals(QWidget& window);

} // namespace velorin
