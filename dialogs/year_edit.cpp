#include "dialogs/year_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace velorin {
namespace {

// A character the keyboard types, as opposed to a key that only edits or moves
// (Delete, the arrows), which never reach the filter.
bool isTyped(char32_t c) {
    return c != 0x7F;
}

bool isPrintable(char32_t c) {
    return c >= 0x20 && c != 0x7F;
}

// Characters as the user counts them: a code point in two UTF-16 halves is one.
qsizetype characterCount(QStringView text) {
    return text.size() -
           std::count_if(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); });
}

// With Ctrl, Alt or Meta held a key is a command (Ctrl+V, Ctrl+A) or an access
// key, and types nothing. Ctrl+Alt together is how some systems bring AltGr's
// characters: those are typed, through the filter.
bool isCommand(const QKeyEvent& event) {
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
    // Every paste key (Ctrl+V, Shift+Insert...) pastes the clipboard.
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (isCommand(*event)) {
        passOn(event, QString());
        return;
    }
    const QString kept = filtered(typed);
    if (kept.isEmpty() || !fits(kept)) {
        if (refused)
            refused();
        event->accept();
        return;
    }
    if (kept == typed)
        QLineEdit::keyPressEvent(event);
    else
        passOn(event, kept);
}

QString YearEdit::filtered(const QString& typed) const {
    QString kept;
    for (char32_t c : typed.toUcs4()) {
        if (isTyped(c) && keyFilter)
            keyFilter(c);
        if (c != 0)
            kept += QChar::fromUcs4(c);
    }
    return kept;
}

bool YearEdit::fits(const QString& kept) const {
    const QList<uint> characters = kept.toUcs4();
    const auto printable =
        std::count_if(characters.begin(), characters.end(), [](uint c) { return isPrintable(c); });
    return printable == 0 || staying() + printable <= typedLimit;
}

qsizetype YearEdit::staying() const {
    return characterCount(text()) - characterCount(selectedText());
}

void YearEdit::passOn(QKeyEvent* event, const QString& typed) {
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), typed, event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
    QLineEdit::keyPressEvent(&changed);
    event->setAccepted(changed.isAccepted());
}

// A single-line box takes the first line of what comes in, in lower case, as many
// characters of it as the limit leaves room for; a character in two UTF-16 halves
// counts as one and comes whole or not at all.
QString YearEdit::fittedText(const QString& text, qsizetype staying) const {
    const auto lineEnd =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    QString fitted = QStringView(text.begin(), lineEnd).toString().toLower();
    qsizetype room = std::max<qsizetype>(0, typedLimit - staying);
    qsizetype end = 0;
    while (end < fitted.size() && room > 0) {
        end += fitted.at(end).isHighSurrogate() && end + 1 < fitted.size() ? 2 : 1;
        --room;
    }
    fitted.truncate(end);
    if (!fitted.isEmpty() && fitted.back().isHighSurrogate())
        fitted.chop(1);
    return fitted;
}

// As in QLineEdit, nothing happens without text or a selection to replace.
void YearEdit::pasteFrom(QClipboard::Mode mode) {
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    insert(fittedText(pasted, staying()));
}

// QLineEdit's own menu, its Paste through the box's rules.
void YearEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    const QString paste = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) != paste)
            continue;
        action->disconnect(this);
        connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Where the window system offers a selection (X11), the middle button pastes it
// where it was pressed.
void YearEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    deselect();
    pasteFrom(QClipboard::Selection);
    // The rest of a release, as for any button that does not paste.
    QMouseEvent released(event->type(), event->position(), event->scenePosition(),
                         event->globalPosition(), Qt::NoButton, event->buttons(),
                         event->modifiers(), event->pointingDevice());
    QLineEdit::mouseReleaseEvent(&released);
}

// A drop goes in at the pointer and leaves the selection as it is.
void YearEdit::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData fitted;
    fitted.setText(fittedText(event->mimeData()->text(), characterCount(text())));
    QDropEvent drop(event->position(), event->possibleActions(), &fitted, event->buttons(),
                    event->modifiers(), event->type());
    drop.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&drop);
    event->setDropAction(drop.dropAction());
    event->setAccepted(drop.isAccepted());
}

// Text an input method commits comes in whole, as pasted text does; what it is
// still composing is not the box's text and is left to QLineEdit.
void YearEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent fitted(event->preeditString(), event->attributes());
    fitted.setCommitString(fittedText(event->commitString(), staying()), event->replacementStart(),
                           event->replacementLength());
    QLineEdit::inputMethodEvent(&fitted);
    event->setAccepted(fitted.isAccepted());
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
