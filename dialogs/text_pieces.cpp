#include "dialogs/text_pieces.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace velorin {
namespace {

// Where the pieces of `text` start, then its end: 0, ..., text.size(), rising.
std::vector<int> cutsOf(const QString& text, QAccessible::TextBoundaryType type) {
    const int length = int(text.size());
    std::vector<int> cuts{0};
    if (length == 0)
        return cuts;
    QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
    // A word boundary without a reason lies between two characters that are no
    // word (two blanks, a blank and a comma): those join one piece.
    bool itemsOnly = false;
    switch (type) {
    case QAccessible::CharBoundary:
        break;
    case QAccessible::WordBoundary:
        finderType = QTextBoundaryFinder::Word;
        itemsOnly = true;
        break;
    case QAccessible::SentenceBoundary:
        finderType = QTextBoundaryFinder::Sentence;
        break;
    default: // line, paragraph, the whole text
        cuts.push_back(length);
        return cuts;
    }
    QTextBoundaryFinder finder(finderType, text);
    // Each step must move forward, or the walk stops: it ends within `length` steps.
    int position = 0;
    while (position < length) {
        const qsizetype next = finder.toNextBoundary();
        if (next <= position || next > length)
            break;
        position = int(next);
        const auto reasons = finder.boundaryReasons();
        if (!itemsOnly ||
            (reasons & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)))
            cuts.push_back(position);
    }
    if (cuts.back() != length)
        cuts.push_back(length);
    return cuts;
}

} // namespace

TextPiece pieceOfText(const QString& text, int offset, QAccessible::TextBoundaryType type,
                      PieceSide side) {
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        return {};
    const std::vector<int> cuts = cutsOf(text, type);
    const int pieces = int(cuts.size()) - 1;
    int index = 0;
    if (offset == length)
        index = (type == QAccessible::CharBoundary || pieces == 0) ? pieces : pieces - 1;
    else
        index = int(std::upper_bound(cuts.begin(), cuts.end(), offset) - cuts.begin()) - 1;
    index += int(side);
    if (index < 0)
        return {QString(), 0, 0};
    if (index >= pieces)
        return {QString(), length, length};
    const int start = cuts[std::size_t(index)];
    const int end = cuts[std::size_t(index) + 1];
    return {text.mid(start, end - start), start, end};
}

} // namespace velorin
