#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace velorin {

// A label laid out once and drawn many times.
struct LaidLabel {
    QList<QGlyphRun> glyphs; // placed from the top left of the label's line
    qreal ascent = 0;        // of the line: a fallback face may make it taller
    int width = 0;           // advance, for centring
    QRect ink;               // pixels covered, relative to the baseline's left end
    QList<QRect> lines;      // underline and strike-out, relative to the same
};

LaidLabel layOutLabel(const QString& text, const QFont& font);

// The same labels from one layout of them all on a line, a space apart: a layout
// costs far more than the glyphs it shapes. Only for labels of plain letters and
// digits of left-to-right alphabets, and only where the line has one glyph for
// each character, so that the cuts are sure to fall on the spaces; otherwise
// nothing, and each label is laid out alone.
std::optional<QList<LaidLabel>> layOutLabelsTogether(const QStringList& texts, const QFont& font);

} // namespace velorin
