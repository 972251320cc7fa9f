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
    SettingsEdits& Text(const QString& section, const QString& key, const QString& value);
    // The number in decimal: a leading "-" when negative, no leading zeros.
    SettingsEdits& Number(const QString& section, const QString& key, std::int32_t value);
    // "0" for false, "1" for true.
    SettingsEdits& Flag(const QString& section, const QString& key, bool value);

    // Every edit of `other`, after these.
    SettingsEdits& Append(const SettingsEdits& other);

    const std::vector<profile::Edit>& List() const { return edits_; }

private:
    std::vector<profile::Edit> edits_;
};

} // namespace velorin
