// STUB: replaced by the real dialog.
#pragma once
#include <QDialog>
namespace velorin {
class TAcercaDE : public QDialog {
    Q_OBJECT
public:
    explicit TAcercaDE(QWidget* parent = nullptr) : QDialog(parent) {}
};
}
