// The change-year dialog: jumps the month grid it is given to a typed year,
// keeping month and day. Shown modally by "C&hange year...", centred on the screen
// of the window it belongs to at its first showing.
#pragma once

#include "dialogs/year_edit.h"

#include <QChar>
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace velorin {

class MonthGrid;

class TFCambAnio : public QDialog {
    Q_OBJECT
public:
    TFCambAnio(MonthGrid& grid, QWidget* parent);

    // Controls, named as the window lays them out (each also carries its name as objectName).
    QFrame* PanelInf = nullptr;
    QPushButton* BCancelar = nullptr;
    QPushButton* BAceptar = nullptr;
    QFrame* AreaCliente = nullptr;
    QLabel* EtAnio = nullptr;
    YearEdit* EdAnio = nullptr;

    // Focus to the box and the grid's year into it; runs on every show.
    void FormShow();
    // Discards (sets to the null character) every character above "9".
    static void EdAnioKeyPress(QChar& key);
    // Sets the grid's year from the box. Throws ConvertError for a text that is no
    // whole number, and whatever the grid throws for a date it cannot form.
    void BAceptarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MonthGrid& grid_;
};

} // namespace velorin
