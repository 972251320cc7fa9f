#pragma once

#include <QMenuBar>

class QAction;

namespace velorin {

// A menu bar with one spacer: a disabled blank item that pushes the items after it
// to the right by its blanks. Where the bar is too narrow for every item (a larger
// desktop font, a narrower window), the spacer gives its room first, a blank at a
// time, before any item goes behind the bar's extension button; it takes its room
// back, up to its design's blanks, as the bar widens.
class SpacedMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit SpacedMenuBar(QWidget* parent = nullptr);

    // Adds the spacer after the items added so far: at most `blanks` blanks, told to
    // screen readers as a separator. One spacer a bar.
    QAction* addSpacer(int blanks);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // As many of the spacer's blanks as leave room for every item.
    void fitSpacer();
    // The bar's width left over after its items as laid out now; negative when an
    // item reaches past the bar's edge.
    int spareRoom() const;

    QAction* spacer_ = nullptr;
    int blanks_ = 0;
};

} // namespace velorin
