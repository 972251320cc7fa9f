// STUB: replaced by the real dialog.
#pragma once
#include <QDialog>
namespace velorin {
class TFCambAnio : public QDialog {
    Q_OBJECT
public:
    explicit TFCambAnio(QWidget* parent = nullptr) : QDialog(parent) {}
};
}
