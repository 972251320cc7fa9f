// The font dialog of the grid: face, style, size (8 to 28 points), effects
// (underline, strike-out, a colour from the sixteen standard ones), a sample, and
// OK, Cancel and Apply. Apply takes the current selection into Font() and Color()
// and emits Apply() without closing; OK takes it and accepts.
#pragma once

#include "month/tcolor.h"

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velorin {

inline constexpr int MinFontSize = 8;
inline constexpr int MaxFontSize = 28;
// A face name holds at most this many characters.
inline constexpr int MaxFaceLength = 31;

class FontDialog : public QDialog {
    Q_OBJECT
public:
    // The list of faces is read from the font database here, so make the dialog
    // only when it is first opened.
    explicit FontDialog(QWidget* parent = nullptr);

    // Shows `font` and `color` as the selection; Font() and Color() return them
    // until the next Apply or OK. A size outside MinFontSize..MaxFontSize shows an
    // empty size box, which keeps the loaded height.
    void Load(const QFont& font, TColor color);

    // The font taken at the last Load, Apply or OK: the loaded font with the face,
    // pixel height, bold, italic, underline and strike-out of the selection.
    QFont Font() const { return font_; }
    TColor Color() const { return color_; }

    // Controls, for the tests: each also carries its name as objectName.
    QLineEdit* FaceEdit = nullptr;
    QListWidget* FaceList = nullptr;
    QListWidget* StyleList = nullptr;
    QLineEdit* SizeEdit = nullptr;
    QListWidget* SizeList = nullptr;
    QCheckBox* Underline = nullptr;
    QCheckBox* StrikeOut = nullptr;
    QComboBox* ColorList = nullptr;
    QLabel* Sample = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;

    // Styles in StyleList's row order.
    enum StyleRow { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };

signals:
    // The Apply button was pressed; Font() and Color() already hold the selection.
    void Apply();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    // A new desktop palette: the sample's ink is looked at again.
    void changeEvent(QEvent* event) override;

private:
    // The controls, built a group at a time: the face, style and size columns; the
    // effects and the sample below them; OK, Cancel and Apply at the side.
    void BuildControls();
    QGridLayout* BuildChoice();
    QGroupBox* BuildEffects();
    QGroupBox* BuildSample();
    QDialogButtonBox* BuildButtons();
    // The face box and the face list follow each other, and so do the size box and
    // the size list; every change shows in the sample.
    void FollowSelection();
    void FaceChosen();
    void FaceTyped(const QString& text);
    void SizeChosen();
    void SizeTyped(const QString& text);
    void FillFaces();
    // Takes the selection into font_ and color_; false (and a message) when the
    // face box names no listed face or the size box holds no size in range.
    bool TakeSelection();
    // A warning box over the dialog, its objectName `name`; then `box`, whose text
    // is refused, takes the focus with its text selected.
    void Refuse(QLineEdit* box, const QString& name, const QString& text);
    // The size typed or chosen, in points; 0 while the size box is empty.
    int SelectedPoints() const;
    QFont SelectedFont() const;
    TColor SelectedColor() const;
    void SelectColor(TColor color);
    void UpdateSample();
    void ApplyClicked();

    QFont font_;
    TColor color_ = 0;
};

} // namespace velorin
