// The colour dialog of the grid's background: basic colours, sixteen custom-colour
// slots and the custom-colour part (a hue and saturation field, a luminance bar,
// HSL and RGB boxes) always shown; any RGB colour can be chosen. The custom slots
// start white in every run, are kept only when the dialog is left with OK, and are
// never stored anywhere.
#pragma once

#include "month/stored_color.h"

#include <QColor>
#include <QDialog>

#include <array>
#include <span>

class QAbstractButton;
class QButtonGroup;
class QDialogButtonBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace velorin {

class HueSaturationField;
class LuminanceBar;
class SwatchPane;

class ColorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kBasicCount = 48;
    static constexpr int kCustomCount = 16;

    explicit ColorDialog(QWidget* parent = nullptr);

    // The dialog's colour: white until set; what the dialog opens on, and after OK
    // the chosen colour. A system colour is taken as the RGB it paints as now.
    StoredColor color() const { return color_; }
    void setColor(StoredColor color);

    // Custom slot `slot` (0-based, < kCustomCount) as kept by the last OK.
    QColor customColor(int slot) const;

    // The controls, for tests; each also carries its design name as objectName.
    const std::array<QPushButton*, kBasicCount>& basicColors() const { return basicColors_; }
    const std::array<QPushButton*, kCustomCount>& customColors() const { return customColors_; }
    HueSaturationField* field() const { return field_; }
    LuminanceBar* luminanceBar() const { return luminanceBar_; }
    QSpinBox* hueBox() const { return hueBox_; }
    QSpinBox* satBox() const { return satBox_; }
    QSpinBox* lumBox() const { return lumBox_; }
    QSpinBox* redBox() const { return redBox_; }
    QSpinBox* greenBox() const { return greenBox_; }
    QSpinBox* blueBox() const { return blueBox_; }
    QLabel* preview() const { return preview_; }
    QPushButton* addCustomButton() const { return addCustomButton_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls, built a group at a time: the swatches and their labels on the
    // left; the field, the bar, the preview and the value boxes on the right; OK
    // and Cancel below.
    void buildControls();
    QVBoxLayout* buildSwatchColumn();
    SwatchPane* buildSwatchPane(const QString& kind, std::span<QPushButton*> buttons);
    QPushButton* makeSwatch(const QString& name);
    QVBoxLayout* buildMixingColumn();
    QHBoxLayout* buildPicker();
    QVBoxLayout* buildPreview();
    QGridLayout* buildValueBoxes();
    QDialogButtonBox* buildButtons();
    // Shows `color` everywhere; hue, saturation and luminance as given, since a
    // grey or black has no hue of its own to keep.
    void showColor(const QColor& color, int hue, int saturation, int luminance);
    void showRgb(const QColor& color);
    void showHsl(int hue, int saturation, int luminance);
    void swatchClicked(QAbstractButton* button);
    void addCustomClicked();
    void paintSlots();

    StoredColor color_ = 0xFFFFFF;
    QColor current_;
    int hue_ = 0;
    int saturation_ = 0;
    int luminance_ = 255;
    std::array<QColor, kCustomCount> keptCustom_;
    std::array<QColor, kCustomCount> shownCustom_;
    int nextCustom_ = 0;
    QButtonGroup* swatches_ = nullptr;
    SwatchPane* basicSwatches_ = nullptr;

    // The controls, each carrying its name as objectName.
    std::array<QPushButton*, kBasicCount> basicColors_{};   // "Basic0".."Basic47"
    std::array<QPushButton*, kCustomCount> customColors_{}; // "Custom0".."Custom15"
    HueSaturationField* field_ = nullptr;
    LuminanceBar* luminanceBar_ = nullptr;
    QSpinBox* hueBox_ = nullptr;
    QSpinBox* satBox_ = nullptr;
    QSpinBox* lumBox_ = nullptr;
    QSpinBox* redBox_ = nullptr;
    QSpinBox* greenBox_ = nullptr;
    QSpinBox* blueBox_ = nullptr;
    QLabel* preview_ = nullptr;
    QPushButton* addCustomButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

} // namespace velorin
