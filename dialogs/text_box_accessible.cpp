/*
 * Gives assistive tools this program's own view of line edits, spin boxes and plain frames. Once
 * the factory is installed, Qt asks it for an interface by class name and then finds the text and
 * value parts through interface_cast(). Reads of a line edit go through readableText(), which is
 * empty unless the echo mode is Normal, and edits end in setWholeText(), which respects read-only
 * boxes and validators. A spin box answers for its value itself and hands the text calls to the
 * interface of the line edit inside it.
 */
#include "dialogs/text_box_accessible.h"

#include "dialogs/text_pieces.h"

#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>

namespace velorin {
namespace {

// Qt asks with the object's own class name first and then with those of its base classes, so a
// subclass that no factory knows by name still arrives here under its base's name. The name is
// thus one of the object's real classes, which the static casts rely on. Qt keeps the returned
// interface and deletes it; null lets the next factory answer.
QAccessibleInterface* widgetInterfaceFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("QLineEdit"))
        return new TextBoxAccessible(static_cast<QLineEdit*>(object));
    // Qt's own spin box reads its text through Qt's line edit interface: each class
    // is answered before Qt's factory would answer it.
    if (className == QLatin1String("QSpinBox") || className == QLatin1String("QDoubleSpinBox") ||
        className == QLatin1String("QAbstractSpinBox"))
        return new SpinBoxAccessible(static_cast<QAbstractSpinBox*>(object));
    // A plain frame only groups and draws a bevel: Qt calls it a border, which
    // reaches assistive tools as a frame, a window of its own, and Orca then takes
    // a panel for the window that holds the focus and never reads the real
    // window's new title. Lines are separators.
    if (className == QLatin1String("QFrame")) {
        auto* frame = static_cast<QFrame*>(object);
        const QFrame::Shape shape = frame->frameShape();
        const bool line = shape == QFrame::HLine || shape == QFrame::VLine;
        return new QAccessibleWidget(frame, line ? QAccessible::Separator : QAccessible::Client);
    }
    return nullptr;
}

// Offsets the way Qt's bridge passes them: -1 for the end of the text, -2 for the caret.
int resolvedOffset(int offset, int caret, int length) {
    // With the caret at 2 in a text of 5 characters, -2 gives 2, -1 gives 5, and 3 stays 3.
    if (offset == -2)
        return caret;
    if (offset == -1)
        return length;
    return offset;
}

} // namespace

// Qt keeps a factory once however often it is installed.
void installWidgetAccessibility() {
    // Qt caches the interface of each object, so a widget that was already asked about before this
    // call keeps the interface it had.
    QAccessible::installFactory(&widgetInterfaceFactory);
}

// ---- TextBoxAccessible ----

TextBoxAccessible::TextBoxAccessible(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {
    // Objects connected to these signals are reported among the box's relations.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* TextBoxAccessible::box() const {
    return static_cast<QLineEdit*>(widget());
}

// The result travels as a void pointer, so each interface must be cast to its exact base first:
// with several bases their addresses differ, and returning plain `this` would make the caller use
// the wrong one.
void* TextBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Hidden text counts as no text here, so the character count, the ranges and the pieces built on
// this reveal nothing of a password.
QString TextBoxAccessible::readableText() const {
    return box()->echoMode() == QLineEdit::Normal ? box()->text() : QString();
}

QString TextBoxAccessible::text(QAccessible::Text type) const {
    QString said;
    if (type == QAccessible::Value) {
        // A password of four characters is said as four stars. NoEcho says nothing, since even the
        // length is not shown on the screen.
        switch (box()->echoMode()) {
        case QLineEdit::Normal:
            said = box()->text();
            break;
        case QLineEdit::NoEcho:
            break;
        default:
            said = QString(box()->text().size(), QLatin1Char('*'));
            break;
        }
    }
    if (said.isEmpty())
        said = QAccessibleWidget::text(type);
    // The placeholder is the last resort for a description, after whatever the widget itself
    // offers.
    if (said.isEmpty() && type == QAccessible::Description)
        said = box()->placeholderText();
    return said;
}

void TextBoxAccessible::setText(QAccessible::Text type, const QString& text) {
    if (type != QAccessible::Value) {
        QAccessibleWidget::setText(type, text);
        return;
    }
    // A new value takes the same route as the editing calls, so it cannot get past the read-only
    // check or the validator.
    setWholeText(text);
}

QAccessible::State TextBoxAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (box()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    if (box()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

// QLineEdit::setText() works on a read-only box and does not consult the validator, so both checks
// are made here. Text that is merely Intermediate is refused as well, because no further typing
// follows to complete it. The validator may change `checked` as it judges it, and that changed
// text is what the box gets.
void TextBoxAccessible::setWholeText(const QString& text) {
    if (box()->isReadOnly())
        return;
    QString checked = text;
    int position = 0;
    if (const QValidator* validator = box()->validator();
        validator && validator->validate(checked, position) != QValidator::Acceptable)
        return;
    box()->setText(checked);
}

void TextBoxAccessible::addSelection(int startOffset, int endOffset) {
    // A line edit holds one selection, so adding one replaces the one before.
    setSelection(0, startOffset, endOffset);
}

QString TextBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run of the box's own font, the whole text: a screen reader joins the runs
    // it is given into what it speaks, so an empty run would cut the text short.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

int TextBoxAccessible::cursorPosition() const {
    return box()->cursorPosition();
}

QRect TextBoxAccessible::characterRect(int offset) const {
    // The displayed text is measured, not the real one: in a password box the widths are those of
    // the mask characters.
    const QString shown = box()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    // Where the caret would stand before and after the character.
    const QFontMetrics metrics = box()->fontMetrics();
    const QRect inner = box()->contentsRect().marginsRemoved(box()->textMargins());
    const int before = metrics.horizontalAdvance(shown.left(offset));
    const int width = metrics.horizontalAdvance(shown.mid(offset, 1));
    const QRect local(inner.left() + before, inner.top() + (inner.height() - metrics.height()) / 2,
                      width, metrics.height());
    // Assistive tools work in screen coordinates.
    return {box()->mapToGlobal(local.topLeft()), local.size()};
}

int TextBoxAccessible::selectionCount() const {
    return box()->hasSelectedText() ? 1 : 0;
}

int TextBoxAccessible::offsetAtPoint(const QPoint& point) const {
    // The point comes in screen coordinates, the reverse of characterRect().
    return box()->cursorPositionAt(box()->mapFromGlobal(point));
}

void TextBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // The offsets are already 0 and 0 here, so an unknown index or a missing selection reads as an
    // empty range.
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

QString TextBoxAccessible::text(int startOffset, int endOffset) const {
    const QString readable = readableText();
    // The start is clamped first so that it can serve as the lower bound for the end. In "hello",
    // 3 to -1 gives "lo", and 4 to 2 gives an empty string instead of a negative length.
    startOffset = std::clamp(startOffset, 0, int(readable.size()));
    endOffset = endOffset < 0 ? int(readable.size())
                              : std::clamp(endOffset, startOffset, int(readable.size()));
    return readable.mid(startOffset, endOffset - startOffset);
}

// Shared by the three calls below, which pass `side` as -1, 0 or 1 for the piece before, at or
// after the offset; the cast needs PieceSide to use the same numbers. Hidden text yields no piece,
// with both offsets -1.
QString TextBoxAccessible::piece(int offset, QAccessible::TextBoundaryType type, int side,
                                 int* startOffset, int* endOffset) const {
    if (box()->echoMode() != QLineEdit::Normal) {
        *startOffset = *endOffset = -1;
        return {};
    }
    const QString readable = readableText();
    const TextPiece piece =
        pieceOfText(readable, resolvedOffset(offset, cursorPosition(), int(readable.size())), type,
                    PieceSide(side));
    *startOffset = piece.start;
    *endOffset = piece.end;
    return piece.text;
}

QString TextBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* startOffset, int* endOffset) const {
    return piece(offset, type, -1, startOffset, endOffset);
}

QString TextBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                        int* startOffset, int* endOffset) const {
    return piece(offset, type, 0, startOffset, endOffset);
}

QString TextBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const {
    return piece(offset, type, 1, startOffset, endOffset);
}

void TextBoxAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        box()->deselect();
}

void TextBoxAccessible::setCursorPosition(int position) {
    box()->setCursorPosition(position);
}

void TextBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    // Qt wants a length, not an end: 2 to 5 becomes start 2, length 3.
    box()->setSelection(startOffset, endOffset - startOffset);
}

int TextBoxAccessible::characterCount() const {
    return int(readableText().size());
}

void TextBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The end is visited first and the start last, so that the start is in view when the whole
    // range does not fit. This leaves the caret at startIndex and drops any selection.
    box()->setCursorPosition(endIndex);
    box()->setCursorPosition(startIndex);
}

void TextBoxAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void TextBoxAccessible::insertText(int offset, const QString& text) {
    // An empty range at `offset` replaces nothing: "X" at 2 in "abcd" gives "abXcd".
    replaceText(offset, offset, text);
}

void TextBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    const QString current = box()->text();
    // The special offsets -1 and -2 are not resolved for edits; a range outside the text changes
    // nothing.
    if (startOffset < 0 || endOffset < startOffset || endOffset > current.size())
        return;
    // The edit is made on a copy and judged as a whole, so a refused one leaves the box untouched.
    // Replacing 1 to 3 of "12345" with "9" offers "1945". An accepted one puts the caret at the
    // end, as setText() does.
    setWholeText(QString(current).replace(startOffset, endOffset - startOffset, text));
}

// ---- SpinBoxAccessible ----

SpinBoxAccessible::SpinBoxAccessible(QAbstractSpinBox* box)
    : QAccessibleWidget(box, QAccessible::SpinBox) {
    // The signal is named by its exact signature, which differs between the two classes; a plain
    // QAbstractSpinBox has no such signal.
    if (qobject_cast<QSpinBox*>(box))
        addControllingSignal(QStringLiteral("valueChanged(int)"));
    else if (qobject_cast<QDoubleSpinBox*>(box))
        addControllingSignal(QStringLiteral("valueChanged(double)"));
}

QAbstractSpinBox* SpinBoxAccessible::box() const {
    return static_cast<QAbstractSpinBox*>(widget());
}

// Looked up afresh on each call, because a spin box can be given another line edit. Null when
// there is no line edit among the direct children, or when its interface comes from another
// factory than the one above.
TextBoxAccessible* SpinBoxAccessible::textBox() const {
    auto* line = box()->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return line ? dynamic_cast<TextBoxAccessible*>(QAccessible::queryAccessibleInterface(line))
                : nullptr;
}

void* SpinBoxAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    // Without a line edit to answer, the text interfaces are left to the base class, while the
    // value is offered in either case.
    if (type == QAccessible::TextInterface && textBox())
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && textBox())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString SpinBoxAccessible::text(QAccessible::Text type) const {
    // The text as shown, including any prefix and suffix; currentValue() gives the bare number.
    if (type == QAccessible::Value)
        return box()->text();
    return QAccessibleWidget::text(type);
}

QVariant SpinBoxAccessible::currentValue() const {
    if (auto* whole = qobject_cast<QSpinBox*>(box()))
        return whole->value();
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box()))
        return real->value();
    // Other spin boxes have no number to give, so their text stands for the value.
    return box()->text();
}

void SpinBoxAccessible::setCurrentValue(const QVariant& value) {
    if (auto* whole = qobject_cast<QSpinBox*>(box()))
        whole->setValue(value.toInt());
    else if (auto* real = qobject_cast<QDoubleSpinBox*>(box()))
        real->setValue(value.toDouble());
}

QVariant SpinBoxAccessible::maximumValue() const {
    if (auto* whole = qobject_cast<QSpinBox*>(box()))
        return whole->maximum();
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box()))
        return real->maximum();
    // An invalid QVariant tells that there is no known bound.
    return {};
}

QVariant SpinBoxAccessible::minimumValue() const {
    if (auto* whole = qobject_cast<QSpinBox*>(box()))
        return whole->minimum();
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box()))
        return real->minimum();
    return {};
}

QVariant SpinBoxAccessible::minimumStepSize() const {
    if (auto* whole = qobject_cast<QSpinBox*>(box()))
        return whole->singleStep();
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box()))
        return real->singleStep();
    return {};
}

// The text calls go to the line edit; interface_cast offers them only while there is one.
void SpinBoxAccessible::addSelection(int startOffset, int endOffset) {
    if (TextBoxAccessible* edit = textBox())
        edit->addSelection(startOffset, endOffset);
}
QString SpinBoxAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    TextBoxAccessible* edit = textBox();
    return edit ? edit->attributes(offset, startOffset, endOffset) : QString();
}
int SpinBoxAccessible::cursorPosition() const {
    TextBoxAccessible* edit = textBox();
    return edit ? edit->cursorPosition() : 0;
}
QRect SpinBoxAccessible::characterRect(int offset) const {
    TextBoxAccessible* edit = textBox();
    return edit ? edit->characterRect(offset) : QRect();
}
int SpinBoxAccessible::selectionCount() const {
    TextBoxAccessible* edit = textBox();
    return edit ? edit->selectionCount() : 0;
}
int SpinBoxAccessible::offsetAtPoint(const QPoint& point) const {
    TextBoxAccessible* edit = textBox();
    // No offset, since 0 would be a real position.
    return edit ? edit->offsetAtPoint(point) : -1;
}
void SpinBoxAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (TextBoxAccessible* edit = textBox())
        edit->selection(selectionIndex, startOffset, endOffset);
}
QString SpinBoxAccessible::text(int startOffset, int endOffset) const {
    TextBoxAccessible* edit = textBox();
    return edit ? edit->text(startOffset, endOffset) : QString();
}
QString SpinBoxAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                            int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    // The offsets are already -1, the same answer a line edit with hidden text gives.
    TextBoxAccessible* edit = textBox();
    return edit ? edit->textBeforeOffset(offset, type, startOffset, endOffset) : QString();
}
QString SpinBoxAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                           int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    TextBoxAccessible* edit = textBox();
    return edit ? edit->textAfterOffset(offset, type, startOffset, endOffset) : QString();
}
QString SpinBoxAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                        int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = -1;
    TextBoxAccessible* edit = textBox();
    return edit ? edit->textAtOffset(offset, type, startOffset, endOffset) : QString();
}
void SpinBoxAccessible::removeSelection(int selectionIndex) {
    if (TextBoxAccessible* edit = textBox())
        edit->removeSelection(selectionIndex);
}
void SpinBoxAccessible::setCursorPosition(int position) {
    if (TextBoxAccessible* edit = textBox())
        edit->setCursorPosition(position);
}
void SpinBoxAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (TextBoxAccessible* edit = textBox())
        edit->setSelection(selectionIndex, startOffset, endOffset);
}
int SpinBoxAccessible::characterCount() const {
    TextBoxAccessible* edit = textBox();
    return edit ? edit->characterCount() : 0;
}
void SpinBoxAccessible::scrollToSubstring(int startIndex, int endIndex) {
    if (TextBoxAccessible* edit = textBox())
        edit->scrollToSubstring(startIndex, endIndex);
}
void SpinBoxAccessible::deleteText(int startOffset, int endOffset) {
    // The spin box's validator sits on its line edit and judges the text that would remain. With a
    // range of 8 to 28 and "12" in the box, deleting the "2" would leave "1", which is below the
    // minimum, so the text stays "12".
    if (TextBoxAccessible* edit = textBox())
        edit->deleteText(startOffset, endOffset);
}
void SpinBoxAccessible::insertText(int offset, const QString& text) {
    if (TextBoxAccessible* edit = textBox())
        edit->insertText(offset, text);
}
void SpinBoxAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (TextBoxAccessible* edit = textBox())
        edit->replaceText(startOffset, endOffset, text);
}

} // namespace velorin
