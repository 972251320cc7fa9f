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
void addLines(LaidLabel& laid, const QFont& font) {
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
LaidLabel finished(QList<QGlyphRun> glyphs, qreal ascent, qreal advance, const QFont& font) {
    LaidLabel laid{std::move(glyphs), ascent, qRound(advance), {}, {}};
    QRectF ink;
    for (const QGlyphRun& run : laid.glyphs)
        ink |= run.boundingRect();
    laid.ink = ink.translated(0, -ascent).toAlignedRect();
    addLines(laid, font);
    return laid;
}

// Characters whose glyphs stay in order, one for each, and do not join across a
// space: digits, and letters of the alphabets that are written apart.
bool plain(const QString& text) {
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

// Labels laid out on one line, a space apart, with one glyph for each character.
struct JoinedLine {
    QGlyphRun run;
    QList<quint32> glyphs;    // the run's, by character
    QList<QPointF> positions; // the run's, by character
    QRectF box;               // the run's bounding box
    qreal ascent = 0;
    qreal advance = 0;
    quint32 space = 0; // the space's glyph
};

// `text` on one line in `font`; nothing where the line is not one run of one glyph
// for each character (a fallback face, or more than one line) or the font has no
// single glyph for the space.
std::optional<JoinedLine> layOutJoined(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1)
        return std::nullopt;
    const QGlyphRun& run = runs.front();
    JoinedLine joined{.run = run,
                      .glyphs = run.glyphIndexes(),
                      .positions = run.positions(),
                      .box = run.boundingRect(),
                      .ascent = line.ascent(),
                      .advance = line.horizontalAdvance()};
    if (joined.glyphs.size() != text.size() || joined.positions.size() != text.size())
        return std::nullopt;
    const QList<quint32> space = joined.run.rawFont().glyphIndexesForString(QStringLiteral(" "));
    if (space.size() != 1)
        return std::nullopt;
    joined.space = space.front();
    return joined;
}

// The label of characters [from, end) of `line`, placed from its own left end; it
// reaches to the space after it, or to the line's end.
LaidLabel cutLabel(const JoinedLine& line, qsizetype from, qsizetype end, const QFont& font) {
    const qreal left = line.positions[from].x();
    const qreal right = end == line.glyphs.size() ? line.advance : line.positions[end].x();
    QList<QPointF> placed = line.positions.mid(from, end - from);
    for (QPointF& position : placed)
        position.rx() -= left;
    QGlyphRun cut(line.run);
    cut.setGlyphIndexes(line.glyphs.mid(from, end - from));
    cut.setPositions(placed);
    // The line's box over the label, as a layout of the label alone gives it.
    cut.setBoundingRect(QRectF(0, line.box.top(), right - left, line.box.height()));
    return finished({cut}, line.ascent, right - left, font);
}

} // namespace

LaidLabel layOutLabel(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return finished(layout.glyphRuns(), line.ascent(), line.horizontalAdvance(), font);
}

std::optional<QList<LaidLabel>> layOutLabelsTogether(const QStringList& texts, const QFont& font) {
    if (texts.isEmpty() || !std::all_of(texts.cbegin(), texts.cend(), plain))
        return std::nullopt;
    const std::optional<JoinedLine> line = layOutJoined(texts.join(QLatin1Char(' ')), font);
    if (!line)
        return std::nullopt;
    QList<LaidLabel> laid;
    laid.reserve(texts.size());
    qsizetype from = 0;
    for (qsizetype index = 0; index < texts.size(); ++index) {
        const qsizetype end = from + texts[index].size(); // the space after, or the line's end
        const bool last = index + 1 == texts.size();
        if (!last && line->glyphs[end] != line->space)
            return std::nullopt;
        laid.append(cutLabel(*line, from, end, font));
        from = end + 1;
    }
    return laid;
}

} // namespace velorin
