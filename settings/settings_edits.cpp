/*
 * Gathers the edits of one save as UTF-8 triples in call order; numbers and flags are first turned
 * into text and then go through the same function as plain text. Nothing is checked or written
 * here, and each call returns its own object, so calls chain.
 */
#include "settings/settings_edits.h"

namespace velorin {

SettingsEdits& SettingsEdits::text(const QString& section, const QString& key,
                                   const QString& value) {
    edits_.push_back({section.toUtf8(), key.toUtf8(), value.toUtf8()});
    return *this;
}

SettingsEdits& SettingsEdits::number(const QString& section, const QString& key,
                                     std::int32_t value) {
    return text(section, key, QString::number(value));
}

SettingsEdits& SettingsEdits::flag(const QString& section, const QString& key, bool value) {
    static const QString kFlagText[2] = {QStringLiteral("0"), QStringLiteral("1")};
    return text(section, key, kFlagText[value ? 1 : 0]);
}

SettingsEdits& SettingsEdits::append(const SettingsEdits& other) {
    edits_.insert(edits_.end(), other.edits_.begin(), other.edits_.end());
    return *this;
}

} // namespace velorin
