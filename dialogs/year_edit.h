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
};

} // namespace velorin
