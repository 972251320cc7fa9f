// The pane that holds one kind of the colour dialog's swatches.
#pragma once

#include <QWidget>

#include <vector>

class QPushButton;

namespace velorin {

// One kind of swatch, as the stop of its label's access key: the key gives the
// focus to the chosen swatch, or to the first, without choosing a colour. A label's
// key on a button itself would click it and lose the colour being made.
class SwatchPane : public QWidget {
public:
    SwatchPane();

    std::vector<QPushButton*> swatches;

    void focusChosen(Qt::FocusReason reason) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace velorin
