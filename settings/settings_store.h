// The settings object: reads "Velorin.ini" whole and writes it at the moment it is
// asked, through the profile layer, with nothing cached in between.
#pragma once

#include "platform/integer_text.h"
#include "settings/file_system.h"
#include "settings/settings_edits.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velorin {

// A write that did not reach the file. The message's first line is "Unable to
// write to Velorin.ini." and its second the reason in the user's words, with the
// path it is about: another Velorin saving, a read-only file system, no space
// left, permission denied, something in the way, or the system's own words.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const std::string& message) : std::runtime_error(message) {}
};

// ${XDG_CONFIG_HOME:-$HOME/.config}, as the environment holds it (bytes, which
// need not be UTF-8): one slash between names, none at the end, "." names gone;
// ".." is left for the kernel, which resolves it after any link.
QByteArray defaultSettingsDirectory();

// The file's text as one read found it: every key of a settings load comes from
// the same snapshot, so another copy's save in between never gives half of each.
class SettingsSnapshot {
public:
    SettingsSnapshot() = default;
    explicit SettingsSnapshot(QByteArray text) : text_(std::move(text)) {}

    QString readText(const QString& section, const QString& key, const QString& fallback) const;
    std::int32_t readNumber(const QString& section, const QString& key,
                            std::int32_t fallback) const;
    bool readFlag(const QString& section, const QString& key, bool fallback) const;

private:
    QByteArray text_;
};

class SettingsStore {
public:
    // Touches no file. `fileName` is the bare name ("Velorin.ini"), `directory`
    // the folder's path as bytes. The file is read and written through `files`,
    // the real file system when none is given.
    explicit SettingsStore(QString fileName, QByteArray directory = defaultSettingsDirectory(),
                           std::shared_ptr<profile::FileSystem> files = nullptr);

    // One read of the file, now; a missing or unreadable file reads as empty, so
    // every key takes its default.
    SettingsSnapshot read() const;

    // One save: every edit, in order, in one replacement of the file under one
    // lock. Throws WriteError when any part fails; the file is then as it was,
    // with none of the edits in it.
    void write(const SettingsEdits& edits);

    // The same save for a command on the GUI thread, which must never wait on
    // another copy: tried at once, and while another copy holds the lock, tried
    // again from the event loop (a timer) for as long as write() would wait. Saves
    // made this way are made in their order. `failed` is called, at once or
    // later, with the error when the save does not reach the file. A write() made
    // meanwhile (the close's) takes the saves still waiting with it.
    void writeWithoutWaiting(const SettingsEdits& edits,
                             std::function<void(const WriteError&)> failed);

    // Empty when the settings have no place (no home directory).
    QByteArray filePath() const;

    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    ~SettingsStore();

private:
    class Waiting;

    QString fileName_;
    QByteArray directory_;
    std::shared_ptr<profile::FileSystem> files_;
    std::unique_ptr<Waiting> waiting_;
};

} // namespace velorin
