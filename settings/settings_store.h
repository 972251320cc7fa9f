// The settings object: reads and writes "Velorin.ini" at the moment it is asked,
// through the profile layer, with nothing cached in between.
#pragma once

#include "settings/file_system.h"
#include "settings/settings_edits.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velorin {

// A write that did not reach the file; the message is "Unable to write to Velorin.ini".
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const std::string& message) : std::runtime_error(message) {}
};

// The platform's string-to-integer rule: leading blanks, then an optional single
// sign and decimal digits (-2147483647..2147483647), or "$" and at most eight
// significant hex digits taken as a 32-bit pattern; nothing may follow.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ${XDG_CONFIG_HOME:-$HOME/.config}
QString DefaultSettingsDirectory();

class SettingsStore {
public:
    // Touches no file. `fileName` is the bare name ("Velorin.ini"). The file is
    // written through `files`, the real file system when none is given.
    explicit SettingsStore(QString fileName, QString directory = DefaultSettingsDirectory(),
                           std::shared_ptr<profile::FileSystem> files = nullptr);

    QString ReadText(const QString& section, const QString& key, const QString& fallback) const;
    std::int32_t ReadNumber(const QString& section, const QString& key, std::int32_t fallback) const;
    bool ReadFlag(const QString& section, const QString& key, bool fallback) const;

    // One save: every edit, in order, in one replacement of the file under one
    // lock. Throws WriteError when any part fails; the file is then as it was,
    // with none of the edits in it.
    void Write(const SettingsEdits& edits);

    // A save of one key each, as Write makes it.
    void WriteText(const QString& section, const QString& key, const QString& value);
    void WriteNumber(const QString& section, const QString& key, std::int32_t value);
    void WriteFlag(const QString& section, const QString& key, bool value);

    const QString& FileName() const { return fileName_; }
    // Empty when the settings have no place (no home directory).
    QString FilePath() const;

private:
    QString fileName_;
    QString directory_;
    std::shared_ptr<profile::FileSystem> files_;
};

} // namespace velorin
