#include "app/command_line.h"

namespace velorin {

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Every argument is read before any is obeyed: one that is not understood is
    // refused wherever it stands, even after --help or --version.
    bool asked = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "-h" || argument == "--help" || argument == "--version") {
            // The first of them is the one answered.
            if (!asked)
                line.action = argument == "--version" ? CommandLine::Action::Version : CommandLine::Action::Help;
            asked = true;
            continue;
        }
        // Qt's restart command; Qt reads one or two dashes alike.
        if ((argument == "-session" || argument == "--session") && index + 1 < arguments.size() &&
            line.session.empty()) {
            line.session = arguments[++index];
            continue;
        }
        line.action = CommandLine::Action::Refuse;
        line.refused = argument;
        line.session.clear();
        return line;
    }
    return line;
}

std::string usageText(const std::string& settingsPath) {
    return "Usage: velorin [--help | --version]\n"
           "\n"
           "Velorin is a small month calendar: a window with one month as a grid of days,\n"
           "one day selected, and that date written in full in the title bar. Every run\n"
           "starts on today's date.\n"
           "\n"
           "Options:\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "Qt's own command-line options are not read; the environment chooses them\n"
           "(QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...). The dates follow LC_TIME.\n"
           "\n"
           "Settings (the grid's font and colour, the logo, the window's size):\n"
           "  " + (settingsPath.empty() ? "(none: neither XDG_CONFIG_HOME nor HOME is set)" : settingsPath) + "\n"
           "  (${XDG_CONFIG_HOME:-$HOME/.config}/Velorin.ini; see velorin(1))\n";
}

} // namespace velorin
