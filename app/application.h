// Start-up and the ways out: what the program does before its main window is made
// and after the session asks it to end.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;
class QLocale;
class QWidget;

namespace velorin {

// Reads the command line and, unless that ends the program (--help, --version, an
// argument not understood), makes the application object: on a display, or
// failing that with one clear line on standard error.
class Startup {
public:
    Startup(int argc, char** argv);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // The application object; null when the program ends here with exitCode().
    QApplication* application() const { return app_.get(); }
    int exitCode() const { return exitCode_; }

private:
    // What Qt is given: the program's name, and a session to restore. Qt keeps
    // references to both for the application object's life.
    int qtArgc_ = 0;
    std::vector<char*> qtArgv_;
    std::vector<std::string> qtArguments_;
    std::unique_ptr<QApplication> app_;
    int exitCode_ = 0;
};

// Qt's own texts (context menus, message-box buttons, the standard dialogs' words)
// in the language of `locale`, from Qt's translations folder; nothing is loaded
// when no file there is for that language, nor for the C locale.
void installQtTranslations(QApplication& app, const QLocale& locale);

// What the application object is given before the main window is made: Qt's own
// translations for the user's locale, its name
// "Velorin" (the title of the error boxes), the desktop entry, the icon and the style.
void configureApplication(QApplication& app);

// A session that ends by SIGTERM or SIGHUP, and Ctrl+C (SIGINT) in the terminal
// that started the program, close `window` as its close box would, so the close
// request saves the settings before the program ends. SIGHUP and SIGINT that the
// program was started with ignored (nohup, a background job) stay ignored.
void closeOnTerminationSignals(QWidget& window);

} // namespace velorin
