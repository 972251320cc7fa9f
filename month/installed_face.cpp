#include "month/installed_face.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>

namespace velorin {

namespace {

// Read from the list Qt already holds: asking fontconfig about each name instead
// would cost about as much as the sorting this saves.
bool listed(const QStringList& installed, const QString& name) {
    // A face that several foundries make is listed as "Family [foundry]".
    return std::any_of(installed.begin(), installed.end(), [&name](const QString& entry) {
        const QStringView family = QStringView(entry).left(entry.indexOf(QLatin1String(" [")));
        return family.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

QString firstInstalledFace(const QStringList& faces) {
    const QStringList installed = QFontDatabase::families();
    const auto found = std::find_if(faces.begin(), faces.end(), [&installed](const QString& face) {
        return listed(installed, face);
    });
    return found == faces.end() ? QString() : *found;
}

QString installedFace(const QString& face) {
    const QStringList installed = QFontDatabase::families();
    const auto has = [&installed](const QString& name) { return listed(installed, name); };
    if (has(face))
        return face;
    // The desktop's face is always at hand: Qt has matched it for the menus already.
    const QString desktopFace = QGuiApplication::font().family();
    const auto usable = [&has, &desktopFace](const QString& name) {
        return has(name) || name.compare(desktopFace, Qt::CaseInsensitive) == 0;
    };
    const QStringList substitutes = QFont::substitutes(face);
    const auto found = std::find_if(substitutes.begin(), substitutes.end(), usable);
    if (found == substitutes.end())
        return face;
    // Qt keeps substitutes in lower case, but finds the desktop face's match again
    // only under the name as the desktop gives it.
    return found->compare(desktopFace, Qt::CaseInsensitive) == 0 ? desktopFace : *found;
}

QFont withInstalledFace(QFont font) {
    const QString face = installedFace(font.family());
    if (face != font.family())
        font.setFamily(face);
    return font;
}

QFont pixelFont(const QString& face, int pixelHeight, bool bold) {
    QFont font(face);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

} // namespace velorin
