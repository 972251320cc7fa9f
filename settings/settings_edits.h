// The keys one save writes, in the order they are given: text as it is, numbers
// in decimal, flags as "0" or "1". SettingsStore::Write makes them all in one
// replacement of the file, or none.
#pragma once

#include "settings/profile_text.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velorin {

class SettingsEdits {
public:
    // The text as it is.
    SettingsEdits& text(const QString& section, const QString& key, const QString& value);
    // The number in decimal: a leading "-" when negative, no leading zeros.
    SettingsEdits& number(const QString& section, const QString& key, std::int32_t value);
    // "0" for false, "1" for true.
    SettingsEdits& flag(const QString& section, const QString& key, bool value);

    // Every edit of `other`, after these.
    SettingsEdits& append(const SettingsEdits& other);

    const std::vector<profile::Edit>& list() const { return edits_; }

private:
    std::vector<profile::Edit> edits_;
};

} // namespace velorin
