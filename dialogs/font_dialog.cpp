#include "dialogs/font_dialog.h"

#include "platform/window_placement.h"
#include "month/installed_face.h"
#include "month/legible_ink.h"
#include "settings/font_points.h"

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
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>

namespace velorin {

namespace {

struct NamedColor {
    const char* name;
    TColor color; // 0x00BBGGRR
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

double ScreenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// The text of the list's selected row; empty while no row is chosen.
QString SelectedText(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

// The font's size in points; 0 for a font whose height is left to the platform.
int PointsOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return PointsFromPixelHeight(font.pixelSize(), ScreenDpi());
    return 0;
}

QIcon Swatch(TColor color) {
    QPixmap pixmap(24, 12);
    pixmap.fill(ToQColor(color));
    return QIcon(pixmap);
}

template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label whose access key takes the focus to `buddy`.
QLabel* LabelFor(const char* caption, QWidget* buddy) {
    auto* label = new QLabel(QLatin1String(caption));
    label->setBuddy(buddy);
    return label;
}

} // namespace

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dfuentes"));
    setWindowTitle(QStringLiteral("Font"));
    BuildControls();
    FillFaces();
}

void FontDialog::BuildControls() {
    QGridLayout* choice = BuildChoice();
    QGroupBox* effects = BuildEffects();
    QGroupBox* sample = BuildSample();
    QDialogButtonBox* buttons = BuildButtons();

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sample, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choice, 1);
    left->addLayout(lower);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(buttons);

    FollowSelection();
    // Tab follows the reading order: each box, then its list, left to right.
    const std::array<QWidget*, 11> tabOrder{
        FaceEdit, FaceList, StyleList, SizeEdit, SizeList, StrikeOut, Underline, ColorList,
        OkButton, CancelButton, ApplyButton};
    for (std::size_t index = 1; index < tabOrder.size(); ++index)
        setTabOrder(tabOrder[index - 1], tabOrder[index]);
}

// A column each for the face, the style and the size: its label, its box and its
// list, where the style has a list only.
QGridLayout* FontDialog::BuildChoice() {
    FaceEdit = Named(new QLineEdit, "FaceEdit");
    FaceEdit->setMaxLength(MaxFaceLength);
    FaceList = Named(new QListWidget, "FaceList");
    FaceList->setAccessibleName(QStringLiteral("Fonts"));
    FaceList->setMinimumWidth(180);
    StyleList = Named(new QListWidget, "StyleList");
    StyleList->setAccessibleName(QStringLiteral("Font style"));
    StyleList->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"),
                         QStringLiteral("Bold"), QStringLiteral("Bold Italic")});
    StyleList->setFixedWidth(110);
    SizeEdit = Named(new QLineEdit, "SizeEdit");
    SizeEdit->setValidator(new QIntValidator(0, 999, SizeEdit));
    SizeEdit->setFixedWidth(60);
    SizeList = Named(new QListWidget, "SizeList");
    SizeList->setAccessibleName(QStringLiteral("Sizes"));
    for (int size : kListedSizes)
        SizeList->addItem(QString::number(size));
    SizeList->setFixedWidth(60);

    auto* choice = new QGridLayout;
    choice->addWidget(LabelFor("&Font:", FaceEdit), 0, 0);
    choice->addWidget(LabelFor("Font st&yle:", StyleList), 0, 1);
    choice->addWidget(LabelFor("&Size:", SizeEdit), 0, 2);
    choice->addWidget(FaceEdit, 1, 0);
    choice->addWidget(SizeEdit, 1, 2);
    choice->addWidget(FaceList, 2, 0);
    choice->addWidget(StyleList, 1, 1, 2, 1);
    choice->addWidget(SizeList, 2, 2);
    return choice;
}

QGroupBox* FontDialog::BuildEffects() {
    Underline = Named(new QCheckBox(QStringLiteral("&Underline")), "Underline");
    StrikeOut = Named(new QCheckBox(QStringLiteral("Stri&keout")), "StrikeOut");
    ColorList = Named(new QComboBox, "ColorList");
    for (const NamedColor& entry : kStandardColors)
        ColorList->addItem(Swatch(entry.color), QLatin1String(entry.name), entry.color);
    auto* effects = Named(new QGroupBox(QStringLiteral("Effects")), "Effects");
    auto* layout = new QVBoxLayout(effects);
    layout->addWidget(StrikeOut);
    layout->addWidget(Underline);
    layout->addWidget(LabelFor("&Color:", ColorList));
    layout->addWidget(ColorList);
    layout->addStretch();
    return effects;
}

QGroupBox* FontDialog::BuildSample() {
    Sample = Named(new QLabel(QStringLiteral("AaBbYyZz")), "Sample");
    Sample->setAlignment(Qt::AlignCenter);
    // Room for the largest size, so the dialog does not jump as the size changes.
    Sample->setFixedHeight(64);
    Sample->setMinimumWidth(200);
    auto* sample = new QGroupBox(QStringLiteral("Sample"));
    auto* layout = new QVBoxLayout(sample);
    layout->addWidget(Sample);
    return sample;
}

QDialogButtonBox* FontDialog::BuildButtons() {
    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    OkButton = Named(buttons->addButton(QDialogButtonBox::Ok), "OkButton");
    CancelButton = Named(buttons->addButton(QDialogButtonBox::Cancel), "CancelButton");
    ApplyButton = Named(buttons->addButton(QDialogButtonBox::Apply), "ApplyButton");
    ApplyButton->setText(QStringLiteral("&Apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, &FontDialog::ApplyClicked);
    return buttons;
}

// The lists are followed by what is selected in them, not by their current row:
// tabbing into a list with no row chosen makes its first row current without
// choosing it.
void FontDialog::FollowSelection() {
    connect(FaceList, &QListWidget::itemSelectionChanged, this, &FontDialog::FaceChosen);
    connect(FaceEdit, &QLineEdit::textEdited, this, &FontDialog::FaceTyped);
    connect(SizeList, &QListWidget::itemSelectionChanged, this, &FontDialog::SizeChosen);
    connect(SizeEdit, &QLineEdit::textEdited, this, &FontDialog::SizeTyped);
    connect(StyleList, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
    connect(Underline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(StrikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(ColorList, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
}

void FontDialog::FaceChosen() {
    const QString face = SelectedText(FaceList);
    if (!face.isEmpty() && FaceEdit->text() != face)
        FaceEdit->setText(face);
    UpdateSample();
}

// The list shows the face of that name, or else the first that starts so.
void FontDialog::FaceTyped(const QString& text) {
    const QList<QListWidgetItem*> exact = FaceList->findItems(text, Qt::MatchFixedString);
    const QList<QListWidgetItem*> matches =
        exact.isEmpty() && !text.isEmpty() ? FaceList->findItems(text, Qt::MatchStartsWith) : exact;
    const QSignalBlocker block(FaceList);
    if (matches.isEmpty()) {
        FaceList->setCurrentItem(nullptr);
    } else {
        FaceList->setCurrentItem(matches.first());
        FaceList->scrollToItem(matches.first());
    }
    UpdateSample();
}

void FontDialog::SizeChosen() {
    const QString size = SelectedText(SizeList);
    if (!size.isEmpty() && SizeEdit->text() != size)
        SizeEdit->setText(size);
    UpdateSample();
}

void FontDialog::SizeTyped(const QString& text) {
    const QList<QListWidgetItem*> matches = SizeList->findItems(text, Qt::MatchExactly);
    const QSignalBlocker block(SizeList);
    SizeList->setCurrentItem(matches.isEmpty() ? nullptr : matches.first());
    UpdateSample();
}

void FontDialog::FillFaces() {
    // Screen fonts: every family the font database offers to widgets, by name
    // alone (a family made by two foundries comes as "Name [Foundry]" twice),
    // leaving out names too long for a face.
    QStringList faces;
    for (const QString& family : QFontDatabase::families()) {
        const QString face = family.left(family.indexOf(QLatin1String(" [")));
        if (!QFontDatabase::isPrivateFamily(family) && face.size() <= MaxFaceLength)
            faces.append(face);
    }
    faces.sort(Qt::CaseInsensitive);
    faces.removeDuplicates();
    FaceList->addItems(faces);
}

void FontDialog::Load(const QFont& font, TColor color) {
    font_ = font;
    color_ = color;

    const QString face = font.family().left(MaxFaceLength);
    FaceEdit->setText(face);
    const QList<QListWidgetItem*> faces = FaceList->findItems(face, Qt::MatchFixedString);
    {
        const QSignalBlocker block(FaceList);
        FaceList->setCurrentItem(faces.isEmpty() ? nullptr : faces.first());
    }
    if (!faces.isEmpty())
        FaceList->scrollToItem(faces.first());

    const bool bold = font.weight() > QFont::Normal;
    StyleList->setCurrentRow(bold ? (font.italic() ? BoldItalic : Bold)
                                  : (font.italic() ? Italic : Regular));

    const int points = PointsOf(font);
    const bool inRange = points >= MinFontSize && points <= MaxFontSize;
    SizeEdit->setText(inRange ? QString::number(points) : QString());
    const QList<QListWidgetItem*> sizes = SizeList->findItems(SizeEdit->text(), Qt::MatchExactly);
    {
        const QSignalBlocker block(SizeList);
        SizeList->setCurrentItem(sizes.isEmpty() ? nullptr : sizes.first());
    }

    Underline->setChecked(font.underline());
    StrikeOut->setChecked(font.strikeOut());
    SelectColor(color);
    UpdateSample();
}

void FontDialog::SelectColor(TColor color) {
    // A colour that is none of the sixteen stays choosable as the list's last
    // entry, so leaving the list alone keeps it.
    const int standard = 16;
    while (ColorList->count() > standard)
        ColorList->removeItem(ColorList->count() - 1);
    int index = ColorList->findData(color);
    if (index < 0) {
        ColorList->addItem(Swatch(color), QStringLiteral("Custom"), color);
        index = ColorList->count() - 1;
    }
    ColorList->setCurrentIndex(index);
}

int FontDialog::SelectedPoints() const {
    bool ok = false;
    const int points = SizeEdit->text().toInt(&ok);
    return ok ? points : 0;
}

QFont FontDialog::SelectedFont() const {
    QFont font = font_;
    const QString face = FaceEdit->text().trimmed().left(MaxFaceLength);
    if (!face.isEmpty() && face != font.family()) {
        font.setFamilies({face});
    }
    const int row = StyleList->currentRow();
    font.setStyleName(QString());
    font.setWeight(row == Bold || row == BoldItalic ? QFont::Bold : QFont::Normal);
    font.setItalic(row == Italic || row == BoldItalic);
    font.setUnderline(Underline->isChecked());
    font.setStrikeOut(StrikeOut->isChecked());
    const int points = SelectedPoints();
    if (points >= MinFontSize && points <= MaxFontSize)
        font.setPixelSize(PixelHeightFromPoints(points, ScreenDpi()));
    return font;
}

TColor FontDialog::SelectedColor() const {
    const QVariant data = ColorList->currentData();
    return data.isValid() ? TColor(data.toInt()) : color_;
}

void FontDialog::UpdateSample() {
    // In the face the grid would draw: a face installed nowhere shows in its stand-in.
    Sample->setFont(WithInstalledFace(SelectedFont()));
    // In the chosen colour, unless that does not stand out from the window the
    // sample lies on (the dialog's palette: the sample's own holds the last ink).
    Sample->setPalette(WithLegibleWindowText(palette(), ToQColor(SelectedColor())));
}

bool FontDialog::TakeSelection() {
    // A typed face must be one of the list (in the list's spelling), or the face the
    // dialog was opened on, which may be installed nowhere.
    const QString face = FaceEdit->text().trimmed();
    if (!face.isEmpty() && face != font_.family().left(MaxFaceLength)) {
        const QList<QListWidgetItem*> listed = FaceList->findItems(face, Qt::MatchFixedString);
        if (listed.isEmpty()) {
            Refuse(FaceEdit, QStringLiteral("FaceWarning"),
                   QStringLiteral("There is no font with that name.\n"
                                  "Choose a font from the list of fonts."));
            return false;
        }
        if (FaceEdit->text() != listed.first()->text())
            FaceEdit->setText(listed.first()->text());
    }
    if (!SizeEdit->text().isEmpty()) {
        const int points = SelectedPoints();
        if (points < MinFontSize || points > MaxFontSize) {
            Refuse(SizeEdit, QStringLiteral("SizeWarning"),
                   QStringLiteral("Size must be between %1 and %2 points.")
                       .arg(MinFontSize)
                       .arg(MaxFontSize));
            return false;
        }
    }
    font_ = SelectedFont();
    color_ = SelectedColor();
    return true;
}

void FontDialog::Refuse(QLineEdit* box, const QString& name, const QString& text) {
    QMessageBox warning(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, this);
    warning.setObjectName(name);
    warning.setTextFormat(Qt::PlainText);
    warning.exec();
    box->setFocus();
    box->selectAll();
}

void FontDialog::ApplyClicked() {
    if (TakeSelection())
        emit Apply();
}

void FontDialog::accept() {
    if (TakeSelection())
        QDialog::accept();
}

void FontDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && Sample != nullptr)
        UpdateSample();
}

void FontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        PlaceThirdDownOnce(*this);
        // Each opening starts afresh in the face box, wherever the focus was when
        // the dialog last closed: Enter then means OK, not Apply.
        FaceEdit->setFocus(Qt::OtherFocusReason);
        FaceEdit->selectAll();
    }
}

} // namespace velorin
