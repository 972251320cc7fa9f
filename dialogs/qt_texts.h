// The standard dialogs' words in the user's language, from Qt's own translations
// (qtbase_*.qm) where the program has installed them: looked up in the contexts of
// Qt's dialogs (QFontDialog, QColorDialog...), whose English is the same.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace velorin {

// `source` in the user's language; itself where no translation holds it.
inline QString qtText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

// Whether Qt's translations in the user's language hold the words of `context`,
// told by one of them, `marker`, which no language writes as English does. Where
// they do, words whose English differs from Qt's ("Font" where Qt says "Select
// Font") take Qt's; where not, the dialog keeps its own English.
inline bool qtTranslates(const char* context, const char* marker) {
    return QCoreApplication::translate(context, marker) != QLatin1String(marker);
}

} // namespace velorin
