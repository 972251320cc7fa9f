// STUB: replaced by the real dialog.
#pragma once
#include <QDialog>
namespace velorin {
class ColorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColorDialog(QWidget* parent = nullptr) : QDialog(parent) {}
};
}
