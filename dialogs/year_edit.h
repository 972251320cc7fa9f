// The change-year dialog's year box, with its key filter.
#pragma once

#include <QChar>
#include <QLineEdit>

#include <functional>

namespace velorin {

// The year box. Each typed character goes through `KeyPress` first, which discards
// it by setting it to the null character; at most `TypedLimit` characters can be
// typed (text set by the program is not cut). Gaining the focus never selects the text.
class YearEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit YearEdit(QWidget* parent = nullptr);

    std::function<void(QChar& key)> KeyPress;
    int TypedLimit = 4;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // What of `typed` is left after KeyPress has seen each character.
    QString Filtered(const QString& typed) const;
    // Whether `kept` can be typed: its printable characters within TypedLimit, the
    // selected text counted as gone.
    bool Fits(const QString& kept) const;
    // The key to QLineEdit as if it typed `typed`.
    void PassOn(QKeyEvent* event, const QString& typed);
};

} // namespace velorin
