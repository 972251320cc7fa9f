// The colour dialog of the grid's background: basic colours, sixteen custom-colour
// slots and the custom-colour part (a hue and saturation field, a luminance bar,
// HSL and RGB boxes) always shown; any RGB colour can be chosen. The custom slots
// start white in every run, are kept only when the dialog is left with OK, and are
// never stored anywhere.
#pragma once

#include "month/tcolor.h"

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
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Custom slot `slot` (0-based, < kCustomCount) as kept by the last OK.
    QColor CustomColor(int slot) const;

    // Controls, for the tests: each also carries its name as objectName.
    std::array<QPushButton*, kBasicCount> BasicColors{};   // "Basic0".."Basic47"
    std::array<QPushButton*, kCustomCount> CustomColors{}; // "Custom0".."Custom15"
    HueSaturationField* Field = nullptr;
    LuminanceBar* Luminance = nullptr;
    QSpinBox* Hue = nullptr;
    QSpinBox* Sat = nullptr;
    QSpinBox* Lum = nullptr;
    QSpinBox* Red = nullptr;
    QSpinBox* Green = nullptr;
    QSpinBox* Blue = nullptr;
    QLabel* Preview = nullptr;
    QPushButton* AddCustom = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls, built a group at a time: the swatches and their labels on the
    // left; the field, the bar, the preview and the value boxes on the right; OK
    // and Cancel below.
    void BuildControls();
    QVBoxLayout* BuildSwatchColumn();
    SwatchPane* BuildSwatchPane(const QString& kind, std::span<QPushButton*> buttons);
    QPushButton* MakeSwatch(const QString& name);
    QVBoxLayout* BuildMixingColumn();
    QHBoxLayout* BuildPicker();
    QVBoxLayout* BuildPreview();
    QGridLayout* BuildValueBoxes();
    QDialogButtonBox* BuildButtons();
    // Shows `color` everywhere; hue, saturation and luminance as given, since a
    // grey or black has no hue of its own to keep.
    void ShowColor(const QColor& color, int hue, int saturation, int luminance);
    void ShowRgb(const QColor& color);
    void ShowHsl(int hue, int saturation, int luminance);
    void SwatchClicked(QAbstractButton* button);
    void AddCustomClicked();
    void PaintSlots();

    TColor color_ = 0xFFFFFF;
    QColor current_;
    int hue_ = 0;
    int saturation_ = 0;
    int luminance_ = 255;
    std::array<QColor, kCustomCount> keptCustom_;
    std::array<QColor, kCustomCount> shownCustom_;
    int nextCustom_ = 0;
    QButtonGroup* swatches_ = nullptr;
    SwatchPane* basicSwatches_ = nullptr;
};

} // namespace velorin
