#include "dialogs/year_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace velorin {
namespace {

// A character the keyboard types, as opposed to a key that only edits or moves
// (Delete, the arrows), which never reach the filter.
bool IsTyped(QChar c) {
    return c != QChar(0x7F);
}

bool IsPrintable(QChar c) {
    return c.unicode() >= 0x20 && c != QChar(0x7F);
}

// With Ctrl, Alt or Meta held a key is a command (Ctrl+V, Ctrl+A) or an access
// key, and types nothing. Ctrl+Alt together is how some systems bring AltGr's
// characters: those are typed, through the filter.
bool IsCommand(const QKeyEvent& event) {
    const Qt::KeyboardModifiers held =
        event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held && held != (Qt::ControlModifier | Qt::AltModifier);
}

} // namespace

YearEdit::YearEdit(QWidget* parent) : QLineEdit(parent) {
    // Every typed character comes as a key press, where the filter sees it.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void YearEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (IsCommand(*event)) {
        PassOn(event, QString());
        return;
    }
    const QString kept = Filtered(typed);
    if (kept.isEmpty() || !Fits(kept)) {
        event->accept();
        return;
    }
    if (kept == typed)
        QLineEdit::keyPressEvent(event);
    else
        PassOn(event, kept);
}

QString YearEdit::Filtered(const QString& typed) const {
    QString kept;
    for (QChar c : typed) {
        if (IsTyped(c) && KeyPress)
            KeyPress(c);
        if (!c.isNull())
            kept += c;
    }
    return kept;
}

bool YearEdit::Fits(const QString& kept) const {
    const auto printable = std::count_if(kept.begin(), kept.end(), IsPrintable);
    return printable == 0 || text().size() - selectedText().size() + printable <= TypedLimit;
}

void YearEdit::PassOn(QKeyEvent* event, const QString& typed) {
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

void YearEdit::focusInEvent(QFocusEvent* event) {
    // QLineEdit selects the whole text when Tab or a shortcut brings the focus;
    // this box keeps its text and caret as they were.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: {
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        break;
    }
    default:
        QLineEdit::focusInEvent(event);
        break;
    }
}

} // namespace velorin
