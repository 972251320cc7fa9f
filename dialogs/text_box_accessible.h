// The program's text boxes and panels as assistive technology sees them.
//
// Qt's own interface of a line edit loops for ever on some text queries (the
// word at the end of the text, asked by a screen reader at the caret), which
// hangs the program. Every line edit of the program, spin boxes' included, is
// answered here instead, each query in a bounded number of steps (text_pieces.h).
#pragma once

#include <QAccessibleWidget>

class QAbstractSpinBox;
class QLineEdit;

namespace velorin {

// Puts in place the interfaces of this file for every line edit, spin box and
// plain frame made from then on; the first call does, later calls do nothing.
void installWidgetAccessibility();

// For a factory of interfaces: a new `Interface` for `object` when Qt asks for its
// class `className` as `Widget` and the object carries the true property `marker`
// (one widget of a kind read in a way of its own); none otherwise.
template <typename Widget, typename Interface>
QAccessibleInterface* markedWidgetInterface(const QString& className, QObject* object,
                                            const char* marker) {
    if (object == nullptr || className != QLatin1String(Widget::staticMetaObject.className()) ||
        !object->property(marker).toBool())
        return nullptr;
    return new Interface(static_cast<Widget*>(object));
}

// A line edit: an editable text (read-only when the box is), its text, caret and
// selection, and the text's pieces. A box that hides its text (a password box)
// tells none of it.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(QLineEdit* box);

    QLineEdit* box() const;

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    // The text assistive tools may read: the box's text, or none when it hides it.
    QString readableText() const;
    QString piece(int offset, QAccessible::TextBoundaryType type, int side, int* startOffset,
                  int* endOffset) const;
    // Puts `text` in the box if the box takes it as the user could.
    void setWholeText(const QString& text);
};

// A spin box: its value and range, and the text of its line edit, read and edited
// through that line edit's interface.
class SpinBoxAccessible : public QAccessibleWidget,
                          public QAccessibleValueInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit SpinBoxAccessible(QAbstractSpinBox* box);

    // QAccessibleInterface
    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleTextInterface
    void addSelection(int startOffset, int endOffset) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;
    int cursorPosition() const override;
    QRect characterRect(int offset) const override;
    int selectionCount() const override;
    int offsetAtPoint(const QPoint& point) const override;
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    void removeSelection(int selectionIndex) override;
    void setCursorPosition(int position) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int characterCount() const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QAbstractSpinBox* box() const;
    // The line edit's interface; never null while the spin box lives.
    TextBoxAccessible* textBox() const;
};

} // namespace velorin
