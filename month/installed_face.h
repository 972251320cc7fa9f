#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace velorin {

// The face that paints `face`: itself where installed, else its first installed
// stand-in (QFont::substitutes), else `face` itself, left to the platform's font
// matching. Qt finds the same stand-in, but only after sorting every font on the
// system for the missing face, a cost of millions of instructions.
QString installedFace(const QString& face);

// The first of `faces` that a font on the system is called (case aside); empty if none.
QString firstInstalledFace(const QStringList& faces);

// `font` in the face that paints it.
QFont withInstalledFace(QFont font);

// The face `face` at a height of `pixelHeight` pixels, as the windows' designs give
// their faces.
QFont pixelFont(const QString& face, int pixelHeight, bool bold = false);

} // namespace velorin
