// The About box: the product, its version and today's date. Created hidden at
// start, shown modally by "About..." and by a double click on the logo.
#pragma once

#include "platform/host.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace velorin {

class TAcercaDE : public QDialog {
    Q_OBJECT
public:
    // Shows today's date as `today` tells it.
    explicit TAcercaDE(QWidget* parent = nullptr, host::Clock today = host::Today);

    // Controls, named as the window lays them out (each also carries its name as objectName).
    QFrame* Area = nullptr;
    QLabel* Imagen = nullptr;
    QLabel* Producto = nullptr;
    QLabel* Version = nullptr;
    QLabel* Credito = nullptr;
    QLabel* EtFechaActual = nullptr;
    QLabel* Fecha = nullptr;
    QPushButton* BOK = nullptr;

    // Today's date from the clock, read at this moment, into Fecha; runs on every show.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // No button is the cancel button: Esc leaves the box open.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The faces in pixel heights, and the labels grown to hold their text.
    void SetFaces();
    // "Actual Date:" in the design's black, or the window text where black does not
    // stand out from the window.
    void LetterDateCaption();

    host::Clock today_;
};

} // namespace velorin
