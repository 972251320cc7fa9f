#include "dialogs/font_dialog.h"

#include "dialogs/qt_texts.h"
#include "dialogs/text_box_accessible.h"
#include "dialogs/text_pieces.h"
#include "month/installed_face.h"
#include "month/legible_ink.h"
#include "platform/screen_dpi.h"
#include "platform/window_placement.h"
#include "settings/font_points.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace velorin {

namespace {

struct NamedColor {
    const char* name;
    StoredColor color; // 0x00BBGGRR
};

// The sixteen standard colours, in the order the list shows them.
constexpr std::array<NamedColor, 16> kStandardColors{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
}};

// The sizes the list offers; any whole size in range can be typed.
constexpr std::array<int, 13> kListedSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28};

// The text of the list's selected row; empty while no row is chosen.
QString selectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QIcon swatch(StoredColor color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(toQColor(color));
    return QIcon(pixmap);
}

// Shows `item` (or none) as the list's chosen row, keeping it in step with a text
// box, without a word to the dialog or to assistive tools: the list's selection
// model is quiet meanwhile, so the view, which tells assistive tools of a new
// selection as of the focus moving into the list, away from the box being typed
// in, only repaints.
void showInList(QListWidget* list, QListWidgetItem* item) {
    {
        const QSignalBlocker quiet(list->selectionModel());
        const QSignalBlocker silent(list);
        list->setCurrentItem(item);
    }
    list->viewport()->update();
    if (item != nullptr)
        list->scrollToItem(item);
}

// The colour box as a screen reader reads a combo box: its value is its text (the
// colour's name), which is told as it changes. Qt's own box says its value only in
// its name, which Orca does not read for a combo box with a label.
class ColorBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ColorBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(type);
    }
    // The drop-down list, where the colours are chosen while it is open.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return {showMenuAction()};
    }
    void doAction(const QString& name) override {
        if (name == showMenuAction())
            box()->showPopup();
    }

    // QAccessibleTextInterface: the colour's name, read only.
    void addSelection(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    int cursorPosition() const override { return 0; }
    QRect characterRect(int) const override { return {}; }
    // The whole name stands selected, as in a box whose text is chosen from a
    // list: a screen reader speaks a new text that comes in selected.
    int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = index == 0 ? characterCount() : 0;
    }
    QString text(int startOffset, int endOffset) const override {
        const QString shown = box()->currentText();
        startOffset = std::clamp(startOffset, 0, int(shown.size()));
        endOffset = endOffset < 0 ? int(shown.size())
                                  : std::clamp(endOffset, startOffset, int(shown.size()));
        return shown.mid(startOffset, endOffset - startOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return piece(offset, type, PieceSide::Before, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return piece(offset, type, PieceSide::After, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return piece(offset, type, PieceSide::At, startOffset, endOffset);
    }
    void removeSelection(int) override {}
    void setCursorPosition(int) override {}
    void setSelection(int, int, int) override {}
    int characterCount() const override { return int(box()->currentText().size()); }
    void scrollToSubstring(int, int) override {}

private:
    QString piece(int offset, QAccessible::TextBoundaryType type, PieceSide side,
                  int* startOffset, int* endOffset) const {
        const QString shown = box()->currentText();
        const TextPiece found =
            pieceOfText(shown, offset < 0 ? int(shown.size()) : offset, type, side);
        *startOffset = found.start;
        *endOffset = found.end;
        return found.text;
    }
};

constexpr char kColorBoxProperty[] = "velorinColorBox";

QAccessibleInterface* colorBoxFactory(const QString& className, QObject* object) {
    return markedWidgetInterface<QComboBox, ColorBoxAccessible>(className, object,
                                                                kColorBoxProperty);
}

// The colour's name replaces the old one, as a text box tells a new text.
void tellColorChange(QComboBox* box, const QString& before) {
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent changed(box, 0, before, box->currentText());
    QAccessible::updateAccessibility(&changed);
}

template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Whether Qt's translations hold the font dialog's words in the user's language.
bool translated() {
    return qtTranslates("QFontDialog", "Select Font");
}

// A label whose access key takes the focus to `buddy`.
QLabel* labelFor(const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

int pointsOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return pointsFromPixelHeight(font.pixelSize(), screenDpi());
    return 0;
}

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dfuentes"));
    setWindowTitle(translated() ? qtText("QFontDialog", "Select Font") : QStringLiteral("Font"));
    buildControls();
    fillFaces();
}

void FontDialog::buildControls() {
    QGridLayout* choice = buildChoice();
    QGroupBox* effects = buildEffects();
    QGroupBox* sample = buildSample();
    QDialogButtonBox* buttons = buildButtons();

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sample, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choice, 1);
    left->addLayout(lower);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(buttons);

    followSelection();
    // Tab follows the reading order: each box, then its list, left to right.
    const std::array<QWidget*, 11> tabOrder{faceEdit_, faceList_,     styleList_,  sizeEdit_,
                                            sizeList_, strikeOut_,    underline_,  colorList_,
                                            okButton_, cancelButton_, applyButton_};
    for (std::size_t index = 1; index < tabOrder.size(); ++index)
        setTabOrder(tabOrder[index - 1], tabOrder[index]);
}

// A column each for the face, the style and the size: its label, its box and its
// list, where the style has a list only.
QGridLayout* FontDialog::buildChoice() {
    faceEdit_ = named(new QLineEdit, "FaceEdit");
    faceEdit_->setMaxLength(kMaxFaceLength);
    faceList_ = named(new QListWidget, "FaceList");
    faceList_->setAccessibleName(QStringLiteral("Fonts"));
    faceList_->setMinimumWidth(180);
    styleList_ = named(new QListWidget, "StyleList");
    styleList_->setAccessibleName(QStringLiteral("Font style"));
    // Named as Qt's font database names them: weight, then slant.
    const QString italic = qtText("QFontDatabase", "Italic");
    const QString bold = qtText("QFontDatabase", "Bold");
    styleList_->addItems(
        {translated() ? qtText("QFontDatabase", "Normal") : QStringLiteral("Regular"), italic, bold,
         bold + QLatin1Char(' ') + italic});
    styleList_->setFixedWidth(110);
    sizeEdit_ = named(new QLineEdit, "SizeEdit");
    sizeEdit_->setValidator(new QIntValidator(0, 999, sizeEdit_));
    sizeEdit_->setFixedWidth(60);
    sizeList_ = named(new QListWidget, "SizeList");
    sizeList_->setAccessibleName(QStringLiteral("Sizes"));
    for (int size : kListedSizes)
        sizeList_->addItem(QString::number(size));
    sizeList_->setFixedWidth(60);

    auto* choice = new QGridLayout;
    choice->addWidget(labelFor(qtText("QFontDialog", "&Font") + u':', faceEdit_), 0, 0);
    choice->addWidget(labelFor(qtText("QFontDialog", "Font st&yle") + u':', styleList_), 0, 1);
    choice->addWidget(labelFor(qtText("QFontDialog", "&Size") + u':', sizeEdit_), 0, 2);
    choice->addWidget(faceEdit_, 1, 0);
    choice->addWidget(sizeEdit_, 1, 2);
    choice->addWidget(faceList_, 2, 0);
    choice->addWidget(styleList_, 1, 1, 2, 1);
    choice->addWidget(sizeList_, 2, 2);
    return choice;
}

QGroupBox* FontDialog::buildEffects() {
    underline_ = named(new QCheckBox(qtText("QFontDialog", "&Underline")), "Underline");
    strikeOut_ = named(new QCheckBox(qtText("QFontDialog", "Stri&keout")), "StrikeOut");
    QAccessible::installFactory(&colorBoxFactory);
    colorList_ = named(new QComboBox, "ColorList");
    colorList_->setProperty(kColorBoxProperty, true);
    for (const NamedColor& entry : kStandardColors)
        colorList_->addItem(swatch(entry.color), QLatin1String(entry.name), entry.color);
    auto* effects = named(new QGroupBox(qtText("QFontDialog", "Effects")), "Effects");
    auto* layout = new QVBoxLayout(effects);
    layout->addWidget(strikeOut_);
    layout->addWidget(underline_);
    layout->addWidget(labelFor(QStringLiteral("&Color:"), colorList_));
    layout->addWidget(colorList_);
    layout->addStretch();
    return effects;
}

QGroupBox* FontDialog::buildSample() {
    sample_ = named(new QLabel(QStringLiteral("AaBbYyZz")), "Sample");
    sample_->setAlignment(Qt::AlignCenter);
    // Room for the largest size, so the dialog does not jump as the size changes.
    sample_->setFixedHeight(64);
    sample_->setMinimumWidth(200);
    auto* sample = new QGroupBox(qtText("QFontDialog", "Sample"));
    auto* layout = new QVBoxLayout(sample);
    layout->addWidget(sample_);
    return sample;
}

QDialogButtonBox* FontDialog::buildButtons() {
    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    okButton_ = named(buttons->addButton(QDialogButtonBox::Ok), "OkButton");
    cancelButton_ = named(buttons->addButton(QDialogButtonBox::Cancel), "CancelButton");
    applyButton_ = named(buttons->addButton(QDialogButtonBox::Apply), "ApplyButton");
    applyButton_->setText(translated() ? qtText("QPlatformTheme", "Apply")
                                       : QStringLiteral("&Apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);
    connect(applyButton_, &QPushButton::clicked, this, &FontDialog::applyClicked);
    return buttons;
}

// The lists are followed by what is selected in them, not by their current row:
// tabbing into a list with no row chosen makes its first row current without
// choosing it.
void FontDialog::followSelection() {
    connect(faceList_, &QListWidget::itemSelectionChanged, this, &FontDialog::faceChosen);
    connect(faceEdit_, &QLineEdit::textEdited, this, &FontDialog::faceTyped);
    connect(sizeList_, &QListWidget::itemSelectionChanged, this, &FontDialog::sizeChosen);
    connect(sizeEdit_, &QLineEdit::textEdited, this, &FontDialog::sizeTyped);
    connect(styleList_, &QListWidget::currentRowChanged, this, [this] { updateSample(); });
    connect(underline_, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(strikeOut_, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(colorList_, &QComboBox::currentIndexChanged, this, [this] {
        tellColorChange(colorList_, shownColorName_);
        shownColorName_ = colorList_->currentText();
        updateSample();
    });
}

void FontDialog::faceChosen() {
    const QString face = selectedText(faceList_);
    if (!face.isEmpty() && faceEdit_->text() != face)
        faceEdit_->setText(face);
    updateSample();
}

// The list shows the face of that name, or else the first that starts so.
void FontDialog::faceTyped(const QString& text) {
    const QList<QListWidgetItem*> exact = faceList_->findItems(text, Qt::MatchFixedString);
    const QList<QListWidgetItem*> matches = exact.isEmpty() && !text.isEmpty()
                                                ? faceList_->findItems(text, Qt::MatchStartsWith)
                                                : exact;
    showInList(faceList_, matches.isEmpty() ? nullptr : matches.first());
    updateSample();
}

void FontDialog::sizeChosen() {
    const QString size = selectedText(sizeList_);
    if (!size.isEmpty() && sizeEdit_->text() != size)
        sizeEdit_->setText(size);
    updateSample();
}

void FontDialog::sizeTyped(const QString& text) {
    const QList<QListWidgetItem*> matches = sizeList_->findItems(text, Qt::MatchExactly);
    showInList(sizeList_, matches.isEmpty() ? nullptr : matches.first());
    updateSample();
}

void FontDialog::fillFaces() {
    // Screen fonts: every family the font database offers to widgets, by name
    // alone (a family made by two foundries comes as "Name [Foundry]" twice),
    // leaving out names too long for a face.
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        const QString face = family.left(family.indexOf(QLatin1String(" [")));
        if (!QFontDatabase::isPrivateFamily(family) && face.size() <= kMaxFaceLength)
            faces.append(face);
    }
    faces.sort(Qt::CaseInsensitive);
    faces.removeDuplicates();
    faceList_->addItems(faces);
}

void FontDialog::load(const QFont& font, StoredColor color) {
    font_ = font;
    color_ = color;

    const QString face = font.family().left(kMaxFaceLength);
    faceEdit_->setText(face);
    const QList<QListWidgetItem*> faces = faceList_->findItems(face, Qt::MatchFixedString);
    showInList(faceList_, faces.isEmpty() ? nullptr : faces.first());

    const bool bold = font.weight() > QFont::Normal;
    styleList_->setCurrentRow(bold ? (font.italic() ? BoldItalic : Bold)
                                   : (font.italic() ? Italic : Regular));

    const int points = pointsOf(font);
    const bool inRange = points >= kMinFontSize && points <= kMaxFontSize;
    sizeEdit_->setText(inRange ? QString::number(points) : QString());
    const QList<QListWidgetItem*> sizes = sizeList_->findItems(sizeEdit_->text(), Qt::MatchExactly);
    showInList(sizeList_, sizes.isEmpty() ? nullptr : sizes.first());

    underline_->setChecked(font.underline());
    strikeOut_->setChecked(font.strikeOut());
    selectColor(color);
    updateSample();
}

void FontDialog::selectColor(StoredColor color) {
    // A colour that is none of the sixteen stays choosable as the list's last
    // entry, so leaving the list alone keeps it.
    const int standard = 16;
    while (colorList_->count() > standard)
        colorList_->removeItem(colorList_->count() - 1);
    int index = colorList_->findData(color);
    if (index < 0) {
        colorList_->addItem(swatch(color), QStringLiteral("Custom"), color);
        index = colorList_->count() - 1;
    }
    colorList_->setCurrentIndex(index);
}

int FontDialog::selectedPoints() const {
    bool ok = false;
    const int points = sizeEdit_->text().toInt(&ok);
    return ok ? points : 0;
}

QFont FontDialog::selectedFont() const {
    QFont font = font_;
    const QString face = faceEdit_->text().trimmed().left(kMaxFaceLength);
    if (!face.isEmpty() && face != font.family()) {
        font.setFamilies({face});
    }
    const int row = styleList_->currentRow();
    font.setStyleName(QString());
    font.setWeight(row == Bold || row == BoldItalic ? QFont::Bold : QFont::Normal);
    font.setItalic(row == Italic || row == BoldItalic);
    font.setUnderline(underline_->isChecked());
    font.setStrikeOut(strikeOut_->isChecked());
    const int points = selectedPoints();
    if (points >= kMinFontSize && points <= kMaxFontSize)
        font.setPixelSize(pixelHeightFromPoints(points, screenDpi()));
    return font;
}

StoredColor FontDialog::selectedColor() const {
    const QVariant data = colorList_->currentData();
    return data.isValid() ? StoredColor(data.toInt()) : color_;
}

void FontDialog::updateSample() {
    // In the face the grid would draw: a face installed nowhere shows in its stand-in.
    sample_->setFont(withInstalledFace(selectedFont()));
    // In the chosen colour, unless that does not stand out from the window the
    // sample lies on (the dialog's palette: the sample's own holds the last ink).
    sample_->setPalette(withLegibleWindowText(palette(), toQColor(selectedColor())));
}

bool FontDialog::takeSelection() {
    // A typed face must be one of the list (in the list's spelling), or the face the
    // dialog was opened on, which may be installed nowhere.
    const QString face = faceEdit_->text().trimmed();
    if (!face.isEmpty() && face != font_.family().left(kMaxFaceLength)) {
        const QList<QListWidgetItem*> listed = faceList_->findItems(face, Qt::MatchFixedString);
        if (listed.isEmpty()) {
            refuse(faceEdit_, QStringLiteral("FaceWarning"),
                   QStringLiteral("There is no font with that name.\n"
                                  "Choose a font from the list of fonts."));
            return false;
        }
        if (faceEdit_->text() != listed.first()->text())
            faceEdit_->setText(listed.first()->text());
    }
    if (!sizeEdit_->text().isEmpty()) {
        const int points = selectedPoints();
        if (points < kMinFontSize || points > kMaxFontSize) {
            refuse(sizeEdit_, QStringLiteral("SizeWarning"),
                   QStringLiteral("Size must be between %1 and %2 points.")
                       .arg(kMinFontSize)
                       .arg(kMaxFontSize));
            return false;
        }
    }
    font_ = selectedFont();
    color_ = selectedColor();
    return true;
}

void FontDialog::refuse(QLineEdit* box, const QString& name, const QString& text) {
    QMessageBox warning(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    warning.setObjectName(name);
    warning.setTextFormat(Qt::PlainText);
    warning.exec();
    box->setFocus();
    box->selectAll();
}

void FontDialog::applyClicked() {
    if (takeSelection())
        emit applied();
}

void FontDialog::accept() {
    if (takeSelection())
        QDialog::accept();
}

void FontDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && sample_ != nullptr)
        updateSample();
}

void FontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        placeThirdDownOnce(*this);
        // Each opening starts afresh in the face box, wherever the focus was when
        // the dialog last closed: Enter then means OK, not Apply.
        faceEdit_->setFocus(Qt::OtherFocusReason);
        faceEdit_->selectAll();
    }
}

} // namespace velorin
