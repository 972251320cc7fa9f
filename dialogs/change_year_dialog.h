// The change-year dialog: jumps the month grid it is given to a typed year,
// keeping month and day. Shown modally by "C&hange year...", centred on the screen
// of the window it belongs to at its first showing.
#pragma once

#include "dialogs/year_edit.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace velorin {

class MonthGrid;

class ChangeYearDialog : public QDialog {
    Q_OBJECT
public:
    ChangeYearDialog(MonthGrid& grid, QWidget* parent);

    // The controls, for tests; each also carries its design name as objectName.
    QFrame* bottomPanel() const { return bottomPanel_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* okButton() const { return okButton_; }
    QFrame* clientArea() const { return clientArea_; }
    QLabel* yearCaption() const { return yearCaption_; }
    YearEdit* yearEdit() const { return yearEdit_; }

    // Focus to the box and the grid's year into it; runs on every show.
    void prepareShow();
    // Discards (sets to 0) every character above "9" but the decimal digits of
    // other scripts (Arabic-Indic, Devanagari, full-width...), which keyboards of
    // those scripts type.
    static void filterYearKey(char32_t& key);
    // The box's text as a whole number by the platform's rule, every decimal digit
    // of any script read as its value; empty for a text that is no whole number.
    static std::optional<std::int32_t> yearFromText(const QString& text);
    // Sets the grid's year from the box. Throws ConvertError for a text that is no
    // whole number, and whatever the grid throws for a date it cannot form.
    void acceptYear();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MonthGrid& grid_;

    // The controls, each carrying its name as objectName.
    QFrame* bottomPanel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QFrame* clientArea_ = nullptr;
    QLabel* yearCaption_ = nullptr;
    YearEdit* yearEdit_ = nullptr;
};

} // namespace velorin
