// The change-year dialog's year box, with its key filter.
#pragma once

#include <QChar>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <functional>

namespace velorin {

// The year box. Each typed character (a whole code point, outside the BMP too) goes
// through `keyFilter` first, which discards it by setting it to 0; at most
// `typedLimit` characters can be typed (text set by the program is not cut). Text
// that comes in whole, pasted by any key, the context menu or the middle button,
// dropped, or committed by an input method, is not filtered but obeys the limit too
// and comes in lower case. Gaining the focus never selects the text.
class YearEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit YearEdit(QWidget* parent = nullptr);

    std::function<void(char32_t& key)> keyFilter;
    int typedLimit = 4;
    // Called for each typed key the box refuses (the filter dropped it, or the box
    // is full), so that the refusal is heard, not only seen: the desktop's bell,
    // as a platform edit box rings at its limit.
    std::function<void()> refused = [] { QApplication::beep(); };

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // What of `typed` is left after keyFilter has seen each character.
    QString filtered(const QString& typed) const;
    // Whether `kept` can be typed: its printable characters within typedLimit, the
    // selected text counted as gone; a character is a code point.
    bool fits(const QString& kept) const;
    // The characters that stay when what comes in replaces the selected text.
    qsizetype staying() const;
    // The key to QLineEdit as if it typed `typed`.
    void passOn(QKeyEvent* event, const QString& typed);
    // What of `text`, coming in whole, the box takes beside the `staying` characters.
    QString fittedText(const QString& text, qsizetype staying) const;
    // The clipboard's text (or the selection's, under X11) in place of the selected text.
    void pasteFrom(QClipboard::Mode mode);
};

} // namespace velorin
