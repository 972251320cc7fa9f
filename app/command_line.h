// The program's command line. Qt's own options (-style, -reverse, -qwindowtitle
// ...) are not read: the environment (QT_QPA_PLATFORM, QT_SCALE_FACTOR, ...) chooses
// those. The one thing passed on to Qt is the "-session ID" that a session manager
// adds when it starts the program again at log-in.
#pragma once

#include <string>
#include <vector>

namespace velorin {

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    // With Run: the session to restore, empty for none.
    std::string session;
    // With Refuse: the argument not understood.
    std::string refused;
};

// argv[0] is the program; the rest are read in order. The first argument not
// understood is refused, wherever it stands; otherwise the first of "-h"/"--help"
// and "--version" is answered.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// What --help prints: what Velorin is, the options, where the settings live.
std::string usageText(const std::string& settingsPath);

} // namespace velorin
