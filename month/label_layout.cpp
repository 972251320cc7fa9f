#include "month/label_layout.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace velorin {

namespace {

// Underline, strike-out and overline as rectangles below the baseline: a glyph
// run's own lines are drawn as far again from the origin as the widget is placed
// in its window.
void AddLines(LaidLabel& laid, const QFont& font) {
    for (QGlyphRun& run : laid.glyphs) {
        run.setUnderline(false);
        run.setStrikeOut(false);
        run.setOverline(false);
    }
    if (!font.underline() && !font.strikeOut() && !font.overline())
        return;
    const QFontMetricsF metrics(font);
    const int thickness = std::max(1, qRound(metrics.lineWidth()));
    const auto lineAt = [&](qreal offset) {
        laid.lines.append(QRect(0, qCeil(offset), laid.width, thickness));
        laid.ink |= laid.lines.back();
    };
    if (font.underline())
        lineAt(metrics.underlinePos());
    if (font.strikeOut())
        lineAt(-metrics.strikeOutPos());
    if (font.overline())
        lineAt(-metrics.overlinePos());
}

// The ink is taken as the runs' boxes: the line's height over the advance.
LaidLabel Finished(QList<QGlyphRun> glyphs, qreal ascent, qreal advance, const QFont& font) {
    LaidLabel laid{std::move(glyphs), ascent, qRound(advance), {}, {}};
    QRectF ink;
    for (const QGlyphRun& run : laid.glyphs)
        ink |= run.boundingRect();
    laid.ink = ink.translated(0, -ascent).toAlignedRect();
    AddLines(laid, font);
    return laid;
}

// Characters whose glyphs stay in order, one for each, and do not join across a
// space: digits, and letters of the alphabets that are written apart.
bool Plain(const QString& text) {
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        if (ch.isSurrogate() || !ch.isLetterOrNumber() || ch.isMark())
            return false;
        if (ch.direction() != QChar::DirL && ch.direction() != QChar::DirEN)
            return false;
        switch (ch.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            return true;
        default:
            return false;
        }
    });
}

} // namespace

LaidLabel LayOutLabel(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return Finished(layout.glyphRuns(), line.ascent(), line.horizontalAdvance(), font);
}

std::optional<QList<LaidLabel>> LayOutLabelsTogether(const QStringList& texts, const QFont& font) {
    if (texts.isEmpty() || !std::all_of(texts.cbegin(), texts.cend(), Plain))
        return std::nullopt;
    const QString text = texts.join(QLatin1Char(' '));
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return std::nullopt; // a fallback face, or more than one line
    const QGlyphRun& run = runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.size() != text.size() || positions.size() != text.size())
        return std::nullopt;
    const QList<quint32> space = run.rawFont().glyphIndexesForString(QStringLiteral(" "));
    if (space.size() != 1)
        return std::nullopt;

    const QRectF lineBox = run.boundingRect();
    QList<LaidLabel> laid;
    laid.reserve(texts.size());
    qsizetype from = 0;
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const qsizetype length = texts[index].size();
        const qsizetype end = from + length; // the space after, or the line's end
        const bool last = index + 1 == texts.size();
        if (!last && glyphs[end] != space.front())
            return std::nullopt;
        const qreal left = positions[from].x();
        const qreal right = last ? line.horizontalAdvance() : positions[end].x();
        QList<QPointF> placed = positions.mid(from, length);
        for (QPointF& position : placed)
            position.rx() -= left;
        QGlyphRun cut(run);
        cut.setGlyphIndexes(glyphs.mid(from, length));
        cut.setPositions(placed);
        // The line's box over the label, as a layout of the label alone gives it.
        cut.setBoundingRect(QRectF(0, lineBox.top(), right - left, lineBox.height()));
        laid.append(Finished({cut}, line.ascent(), right - left, font));
        from = end + 1;
    }
    return laid;
}

} // namespace velorin
