// STUB: replaced by the real dialog.
#pragma once
#include <QDialog>
namespace velorin {
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget* parent = nullptr) : QDialog(parent) {}
};
}
