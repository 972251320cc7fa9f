// The change-year dialog: jumps the main window's grid to a typed year, keeping
// month and day. Created hidden at start, shown modally by "C&hange year...".
#pragma once

#include <QChar>
#include <QDialog>
#include <QLineEdit>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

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

class TFCambAnio : public QDialog {
    Q_OBJECT
public:
    explicit TFCambAnio(QWidget* parent = nullptr);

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
    void BuildControls();
    bool placed_ = false;
};

// Centres a window on the main window's screen (the primary one before there is a
// main window) and marks it as placed. The dialogs call it at their first show
// only: Qt would centre a dialog again at every show until the program moves it,
// even after the user has dragged it elsewhere.
void CentreOnScreen(QWidget& window);

} // namespace velorin
