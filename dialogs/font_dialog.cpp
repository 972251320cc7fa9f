#include "dialogs/font_dialog.h"

#include "dialogs/dialog_placement.h"
#include "month/installed_face.h"
#include "settings/font_points.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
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

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

FontDialog::FontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dfuentes"));
    setWindowTitle(QStringLiteral("Font"));
    BuildControls();
    FillFaces();
}

void FontDialog::BuildControls() {
    FaceEdit = Named(new QLineEdit, "FaceEdit");
    FaceEdit->setMaxLength(MaxFaceLength);
    FaceList = Named(new QListWidget, "FaceList");
    StyleList = Named(new QListWidget, "StyleList");
    StyleList->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"),
                         QStringLiteral("Bold"), QStringLiteral("Bold Italic")});
    SizeEdit = Named(new QLineEdit, "SizeEdit");
    SizeEdit->setValidator(new QIntValidator(0, 999, SizeEdit));
    SizeList = Named(new QListWidget, "SizeList");
    FaceList->setAccessibleName(QStringLiteral("Fonts"));
    SizeList->setAccessibleName(QStringLiteral("Sizes"));
    StyleList->setAccessibleName(QStringLiteral("Font style"));
    for (int size : kListedSizes)
        SizeList->addItem(QString::number(size));
    FaceList->setMinimumWidth(180);
    StyleList->setFixedWidth(110);
    SizeList->setFixedWidth(60);
    SizeEdit->setFixedWidth(60);

    auto* faceLabel = new QLabel(QStringLiteral("&Font:"));
    faceLabel->setBuddy(FaceEdit);
    auto* styleLabel = new QLabel(QStringLiteral("Font st&yle:"));
    styleLabel->setBuddy(StyleList);
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"));
    sizeLabel->setBuddy(SizeEdit);

    auto* choice = new QGridLayout;
    choice->addWidget(faceLabel, 0, 0);
    choice->addWidget(styleLabel, 0, 1);
    choice->addWidget(sizeLabel, 0, 2);
    choice->addWidget(FaceEdit, 1, 0);
    choice->addWidget(SizeEdit, 1, 2);
    choice->addWidget(FaceList, 2, 0);
    choice->addWidget(StyleList, 1, 1, 2, 1);
    choice->addWidget(SizeList, 2, 2);

    Underline = Named(new QCheckBox(QStringLiteral("&Underline")), "Underline");
    StrikeOut = Named(new QCheckBox(QStringLiteral("Stri&keout")), "StrikeOut");
    ColorList = Named(new QComboBox, "ColorList");
    for (const NamedColor& entry : kStandardColors)
        ColorList->addItem(Swatch(entry.color), QLatin1String(entry.name), entry.color);
    auto* colorLabel = new QLabel(QStringLiteral("&Color:"));
    colorLabel->setBuddy(ColorList);
    auto* effects = Named(new QGroupBox(QStringLiteral("Effects")), "Effects");
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(StrikeOut);
    effectsLayout->addWidget(Underline);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(ColorList);
    effectsLayout->addStretch();

    Sample = Named(new QLabel(QStringLiteral("AaBbYyZz")), "Sample");
    Sample->setAlignment(Qt::AlignCenter);
    // Room for the largest size, so the dialog does not jump as the size changes.
    Sample->setFixedHeight(64);
    Sample->setMinimumWidth(200);
    auto* sampleBox = new QGroupBox(QStringLiteral("Sample"));
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(Sample);

    auto* buttons = new QDialogButtonBox(Qt::Vertical);
    OkButton = Named(buttons->addButton(QDialogButtonBox::Ok), "OkButton");
    CancelButton = Named(buttons->addButton(QDialogButtonBox::Cancel), "CancelButton");
    ApplyButton = Named(buttons->addButton(QDialogButtonBox::Apply), "ApplyButton");
    ApplyButton->setText(QStringLiteral("&Apply"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FontDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FontDialog::reject);
    connect(ApplyButton, &QPushButton::clicked, this, &FontDialog::ApplyClicked);

    auto* lower = new QHBoxLayout;
    lower->addWidget(effects);
    lower->addWidget(sampleBox, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choice, 1);
    left->addLayout(lower);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left, 1);
    top->addWidget(buttons);

    // The face box and the face list follow each other, and so do the size box and
    // the size list; every change shows in the sample. The lists are followed by
    // what is selected in them, not by their current row: tabbing into a list with
    // no row chosen makes its first row current without choosing it.
    connect(FaceList, &QListWidget::itemSelectionChanged, this, [this] {
        const QString face = SelectedText(FaceList);
        if (!face.isEmpty() && FaceEdit->text() != face)
            FaceEdit->setText(face);
        UpdateSample();
    });
    connect(FaceEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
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
    });
    connect(SizeList, &QListWidget::itemSelectionChanged, this, [this] {
        const QString size = SelectedText(SizeList);
        if (!size.isEmpty() && SizeEdit->text() != size)
            SizeEdit->setText(size);
        UpdateSample();
    });
    connect(SizeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QList<QListWidgetItem*> matches = SizeList->findItems(text, Qt::MatchExactly);
        const QSignalBlocker block(SizeList);
        SizeList->setCurrentItem(matches.isEmpty() ? nullptr : matches.first());
        UpdateSample();
    });
    connect(StyleList, &QListWidget::currentRowChanged, this, [this] { UpdateSample(); });
    connect(Underline, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(StrikeOut, &QCheckBox::toggled, this, [this] { UpdateSample(); });
    connect(ColorList, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });

    // Tab follows the reading order: each box, then its list, left to right.
    setTabOrder(FaceEdit, FaceList);
    setTabOrder(FaceList, StyleList);
    setTabOrder(StyleList, SizeEdit);
    setTabOrder(SizeEdit, SizeList);
    setTabOrder(SizeList, StrikeOut);
    setTabOrder(StrikeOut, Underline);
    setTabOrder(Underline, ColorList);
    setTabOrder(ColorList, OkButton);
    setTabOrder(OkButton, CancelButton);
    setTabOrder(CancelButton, ApplyButton);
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
    QPalette palette = Sample->palette();
    palette.setColor(QPalette::WindowText, ToQColor(SelectedColor()));
    Sample->setPalette(palette);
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

void FontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        PlaceDialog(this);
        // Each opening starts afresh in the face box, wherever the focus was when
        // the dialog last closed: Enter then means OK, not Apply.
        FaceEdit->setFocus(Qt::OtherFocusReason);
        FaceEdit->selectAll();
    }
}

} // namespace velorin
