// STUB: replaced by the settings object.
#include "settings/settings_store.h"
#include <QDir>
namespace velorin {
std::optional<std::int32_t> ParseInteger(std::string_view) { return std::nullopt; }
QString DefaultSettingsDirectory() { return QDir::homePath() + QStringLiteral("/.config"); }
SettingsStore::SettingsStore(QString fileName, QString directory) : fileName_(std::move(fileName)), directory_(std::move(directory)) {}
QString SettingsStore::ReadText(const QString&, const QString&, const QString& f) const { return f; }
std::int32_t SettingsStore::ReadNumber(const QString&, const QString&, std::int32_t f) const { return f; }
bool SettingsStore::ReadFlag(const QString&, const QString&, bool f) const { return f; }
void SettingsStore::WriteText(const QString&, const QString&, const QString&) {}
void SettingsStore::WriteNumber(const QString&, const QString&, std::int32_t) {}
void SettingsStore::WriteFlag(const QString&, const QString&, bool) {}
QString SettingsStore::FilePath() const { return directory_ + QLatin1Char('/') + fileName_; }
}
