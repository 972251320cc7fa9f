// The font dialog of the grid: face, style, size (8 to 28 points), effects
// (underline, strike-out, a colour from the sixteen standard ones), a sample, and
// OK, Cancel and Apply. Apply takes the current selection into chosenFont() and color()
// and emits applied() without closing; OK takes it and accepts.
#pragma once

#include "month/stored_color.h"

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

inline constexpr int kMinFontSize = 8;
inline constexpr int kMaxFontSize = 28;
// A face name holds at most this many characters.
inline constexpr int kMaxFaceLength = 31;

// The font's size in points, through the screen's dpi; 0 for a font whose height
// is left to the platform.
int pointsOf(const QFont& font);

class FontDialog : public QDialog {
    Q_OBJECT
public:
    // The list of faces is read from the font database here, so make the dialog
    // only when it is first opened.
    explicit FontDialog(QWidget* parent = nullptr);

    // Shows `font` and `color` as the selection; chosenFont() and color() return them
    // until the next Apply or OK. A size outside kMinFontSize..kMaxFontSize shows an
    // empty size box, which keeps the loaded height.
    void load(const QFont& font, StoredColor color);

    // The font taken at the last Load, Apply or OK: the loaded font with the face,
    // pixel height, bold, italic, underline and strike-out of the selection.
    QFont chosenFont() const { return font_; }
    StoredColor color() const { return color_; }

    // The controls, for tests; each also carries its design name as objectName.
    QLineEdit* faceEdit() const { return faceEdit_; }
    QListWidget* faceList() const { return faceList_; }
    QListWidget* styleList() const { return styleList_; }
    QLineEdit* sizeEdit() const { return sizeEdit_; }
    QListWidget* sizeList() const { return sizeList_; }
    QCheckBox* underline() const { return underline_; }
    QCheckBox* strikeOut() const { return strikeOut_; }
    QComboBox* colorList() const { return colorList_; }
    QLabel* sample() const { return sample_; }
    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* applyButton() const { return applyButton_; }

    // Styles in styleList_'s row order.
    enum StyleRow { Regular = 0, Italic = 1, Bold = 2, BoldItalic = 3 };

signals:
    // The Apply button was pressed; chosenFont() and color() already hold the selection.
    void applied();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    // A new desktop palette: the sample's ink is looked at again.
    void changeEvent(QEvent* event) override;

private:
    // The controls, built a group at a time: the face, style and size columns; the
    // effects and the sample below them; OK, Cancel and Apply at the side.
    void buildControls();
    QGridLayout* buildChoice();
    QGroupBox* buildEffects();
    QGroupBox* buildSample();
    QDialogButtonBox* buildButtons();
    // The face box and the face list follow each other, and so do the size box and
    // the size list; every change shows in the sample.
    void followSelection();
    void faceChosen();
    void faceTyped(const QString& text);
    void sizeChosen();
    void sizeTyped(const QString& text);
    void fillFaces();
    // Takes the selection into font_ and color_; false (and a message) when the
    // face box names no listed face or the size box holds no size in range.
    bool takeSelection();
    // A warning box over the dialog, its objectName `name`; then `box`, whose text
    // is refused, takes the focus with its text selected.
    void refuse(QLineEdit* box, const QString& name, const QString& text);
    // The size typed or chosen, in points; 0 while the size box is empty.
    int selectedPoints() const;
    QFont selectedFont() const;
    StoredColor selectedColor() const;
    void selectColor(StoredColor color);
    void updateSample();
    void applyClicked();

    QFont font_;
    StoredColor color_ = 0;
    // The colour box's text as last told to assistive tools.
    QString shownColorName_;

    // The controls, each carrying its name as objectName.
    QLineEdit* faceEdit_ = nullptr;
    QListWidget* faceList_ = nullptr;
    QListWidget* styleList_ = nullptr;
    QLineEdit* sizeEdit_ = nullptr;
    QListWidget* sizeList_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QComboBox* colorList_ = nullptr;
    QLabel* sample_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* applyButton_ = nullptr;
};

} // namespace velorin
