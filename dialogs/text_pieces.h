// The pieces of a short text that assistive tools ask a text box for: the
// character, word, sentence, line or paragraph at, before or after an offset.
#pragma once

#include <QAccessible>
#include <QString>

namespace velorin {

struct TextPiece {
    QString text;
    int start = -1;
    int end = -1;

    bool operator==(const TextPiece&) const = default;
};

enum class PieceSide { Before = -1, At = 0, After = 1 };

// The text divides, for each boundary type, into pieces that cover it in order:
// characters (whole graphemes); words and the runs of blanks and punctuation
// between them; sentences; and one line, paragraph or whole text (a text box
// holds one line). The piece at `offset` (0 <= offset <= text.size()) is the one
// holding the character there; at the end of the text it is the last piece,
// except for characters, where it is the empty piece at the end. The piece before
// or after is its neighbour, or the empty piece at the start or the end of the
// text where there is none. An offset outside the text gives the empty piece at
// -1, -1.
//
// Every answer comes in at most text.size() steps of the boundary finder, whatever
// the finder does at the text's edges.
TextPiece pieceOfText(const QString& text, int offset, QAccessible::TextBoundaryType type,
                      PieceSide side);

} // namespace velorin
