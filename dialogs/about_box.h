// The About box: the product, its version and today's date. Created hidden at
// start, shown modally by "About..." and by a double click on the logo.
#pragma once

#include "platform/host.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace velorin {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    // Shows today's date as `today` tells it.
    explicit AboutBox(QWidget* parent = nullptr, host::Clock today = host::today);

    // The controls, for tests; each also carries its design name as objectName.
    QFrame* area() const { return area_; }
    QLabel* picture() const { return picture_; }
    QLabel* productLabel() const { return productLabel_; }
    QLabel* versionLabel() const { return versionLabel_; }
    QLabel* creditLabel() const { return creditLabel_; }
    QLabel* todayCaption() const { return todayCaption_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QPushButton* okButton() const { return okButton_; }

    // Today's date from the clock, read at this moment, into the date label; runs on every show.
    void prepareShow();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // No button is the cancel button: Esc leaves the box open.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The faces in pixel heights, and the labels grown to hold their text.
    void setFaces();
    // "Actual Date:" in the design's black, or the window text where black does not
    // stand out from the window.
    void letterDateCaption();

    host::Clock today_;

    // The controls, each carrying its name as objectName.
    QFrame* area_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* productLabel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* creditLabel_ = nullptr;
    QLabel* todayCaption_ = nullptr;
    QLabel* dateLabel_ = nullptr;
    QPushButton* okButton_ = nullptr;
};

} // namespace velorin
