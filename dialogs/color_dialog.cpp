#include "dialogs/color_dialog.h"

#include "dialogs/color_levels.h"
#include "platform/window_placement.h"
#include "dialogs/hue_saturation_field.h"
#include "dialogs/luminance_bar.h"
#include "dialogs/swatch_pane.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace velorin {

namespace {

template <typename Widget> Widget* Named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Basic colour `index` of 48, laid out 6 rows by 8 columns: seven hues from light
// (top) to dark (bottom), and a column of greys from white to black.
QColor BasicColor(int index) {
    constexpr std::array<int, 7> kHues{0, 30, 60, 120, 180, 240, 300};
    constexpr std::array<float, 6> kLightness{0.875f, 0.6875f, 0.5f, 0.375f, 0.25f, 0.125f};
    constexpr std::array<int, 6> kGreys{255, 192, 160, 128, 64, 0};
    const auto row = std::size_t(index / 8);    // [0, 5]
    const auto column = std::size_t(index % 8); // [0, 7]
    if (column == 7)
        return QColor(kGreys[row], kGreys[row], kGreys[row]);
    // Lightness one half gives the pure colours, exactly.
    return QColor::fromHslF(float(kHues[column]) / 360.0f, 1.0f, kLightness[row]).toRgb();
}

// What a screen reader says for a swatch: its place and the colour it holds.
QString SwatchName(const char* kind, int index, const QColor& color) {
    return QStringLiteral("%1 color %2: red %3, green %4, blue %5")
        .arg(QLatin1String(kind))
        .arg(index + 1)
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

// The swatch shows its colour, framed in black while it is the chosen one.
void PaintSwatch(QPushButton* button, const QColor& color) {
    button->setProperty("swatchColor", color);
    QPixmap pixmap(button->iconSize());
    pixmap.fill(color);
    if (button->isChecked()) {
        QPainter painter(&pixmap);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRectF(pixmap.rect()).adjusted(1, 1, -1, -1));
    }
    button->setIcon(QIcon(pixmap));
}

// The value boxes, each with its captioned label before it: hue, saturation and
// luminance down the first pair of columns, red, green and blue down the second.
struct ValueBox {
    QSpinBox* ColorDialog::*box;
    const char* name;
    const char* caption;
    int maximum;
    int row;
    int column;
};
const std::array<ValueBox, 6> kValueBoxes{{
    {&ColorDialog::Hue, "Hue", "Hu&e:", kMaxHue, 0, 0},
    {&ColorDialog::Sat, "Sat", "&Sat:", kMaxLevel, 1, 0},
    {&ColorDialog::Lum, "Lum", "&Lum:", kMaxLevel, 2, 0},
    {&ColorDialog::Red, "Red", "&Red:", kMaxLevel, 0, 2},
    {&ColorDialog::Green, "Green", "&Green:", kMaxLevel, 1, 2},
    {&ColorDialog::Blue, "Blue", "Bl&ue:", kMaxLevel, 2, 2},
}};

} // namespace

ColorDialog::ColorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dcolor"));
    setWindowTitle(QStringLiteral("Color"));
    keptCustom_.fill(QColor(Qt::white));
    shownCustom_ = keptCustom_;
    current_ = ToQColor(color_);
    BuildControls();
}

void ColorDialog::BuildControls() {
    swatches_ = new QButtonGroup(this);
    QVBoxLayout* swatchColumn = BuildSwatchColumn();
    QVBoxLayout* mixingColumn = BuildMixingColumn();
    QDialogButtonBox* buttons = BuildButtons();

    auto* panes = new QHBoxLayout;
    panes->addLayout(swatchColumn);
    panes->addSpacing(12);
    panes->addLayout(mixingColumn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(panes);
    top->addWidget(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

QVBoxLayout* ColorDialog::BuildSwatchColumn() {
    basicSwatches_ = BuildSwatchPane(QStringLiteral("Basic"), BasicColors);
    for (int index = 0; index < kBasicCount; ++index) {
        QPushButton* swatch = BasicColors[std::size_t(index)];
        PaintSwatch(swatch, BasicColor(index));
        swatch->setAccessibleName(SwatchName("Basic", index, BasicColor(index)));
    }
    SwatchPane* customSwatches = BuildSwatchPane(QStringLiteral("Custom"), CustomColors);
    PaintSlots();
    connect(swatches_, &QButtonGroup::buttonClicked, this, &ColorDialog::SwatchClicked);

    auto* basicLabel = new QLabel(QStringLiteral("&Basic colors:"));
    basicLabel->setBuddy(basicSwatches_);
    auto* customLabel = new QLabel(QStringLiteral("&Custom colors:"));
    customLabel->setBuddy(customSwatches);
    // The custom-colour part is always open, so its switch stays disabled.
    auto* define = Named(new QPushButton(QStringLiteral("&Define Custom Colors >>")),
                         QStringLiteral("DefineCustom"));
    define->setEnabled(false);

    auto* column = new QVBoxLayout;
    column->addWidget(basicLabel);
    column->addWidget(basicSwatches_);
    column->addSpacing(8);
    column->addWidget(customLabel);
    column->addWidget(customSwatches);
    column->addStretch();
    column->addWidget(define);
    return column;
}

// A pane of swatches named `kind` and their index, eight to a row, into `buttons`.
SwatchPane* ColorDialog::BuildSwatchPane(const QString& kind, std::span<QPushButton*> buttons) {
    auto* pane = new SwatchPane;
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        QPushButton* button = MakeSwatch(kind + QString::number(index));
        grid->addWidget(button, int(index / 8), int(index % 8));
        buttons[index] = button;
        pane->swatches.push_back(button);
    }
    return pane;
}

QPushButton* ColorDialog::MakeSwatch(const QString& name) {
    auto* button = Named(new QPushButton, name);
    button->setFixedSize(26, 20);
    button->setIconSize(QSize(18, 12));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    // Enter on a swatch is OK, as anywhere else in the dialog.
    button->setAutoDefault(false);
    swatches_->addButton(button);
    connect(button, &QPushButton::toggled, button,
            [button] { PaintSwatch(button, button->property("swatchColor").value<QColor>()); });
    return button;
}

QVBoxLayout* ColorDialog::BuildMixingColumn() {
    QHBoxLayout* picker = BuildPicker();
    QVBoxLayout* preview = BuildPreview();
    QGridLayout* values = BuildValueBoxes();
    AddCustom = Named(new QPushButton(QStringLiteral("&Add to Custom Colors")),
                      QStringLiteral("AddCustom"));
    connect(AddCustom, &QPushButton::clicked, this, &ColorDialog::AddCustomClicked);

    auto* lower = new QHBoxLayout;
    lower->addLayout(preview);
    lower->addLayout(values);
    auto* column = new QVBoxLayout;
    column->addLayout(picker);
    column->addLayout(lower);
    column->addWidget(AddCustom);
    return column;
}

QHBoxLayout* ColorDialog::BuildPicker() {
    Field = Named(new HueSaturationField, QStringLiteral("Field"));
    Field->setAccessibleName(QStringLiteral("Hue and saturation"));
    Field->OnPick = [this](int hue, int saturation) { ShowHsl(hue, saturation, luminance_); };
    Luminance = Named(new LuminanceBar, QStringLiteral("Luminance"));
    Luminance->setAccessibleName(QStringLiteral("Luminance"));
    Luminance->OnPick = [this](int luminance) { ShowHsl(hue_, saturation_, luminance); };
    auto* picker = new QHBoxLayout;
    picker->addWidget(Field);
    picker->addWidget(Luminance);
    return picker;
}

QVBoxLayout* ColorDialog::BuildPreview() {
    Preview = Named(new QLabel, QStringLiteral("Preview"));
    Preview->setFixedSize(70, 44);
    Preview->setAutoFillBackground(true);
    Preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* caption = new QLabel(QStringLiteral("Color|Solid"));
    caption->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout;
    column->addWidget(Preview);
    column->addWidget(caption);
    return column;
}

QGridLayout* ColorDialog::BuildValueBoxes() {
    auto* values = new QGridLayout;
    for (const ValueBox& entry : kValueBoxes) {
        auto* box = Named(new QSpinBox, QLatin1String(entry.name));
        box->setRange(0, entry.maximum);
        this->*entry.box = box;
        auto* label = new QLabel(QLatin1String(entry.caption));
        label->setBuddy(box);
        values->addWidget(label, entry.row, entry.column, Qt::AlignRight);
        values->addWidget(box, entry.row, entry.column + 1);
    }
    for (QSpinBox* box : {Hue, Sat, Lum}) {
        connect(box, &QSpinBox::valueChanged, this,
                [this] { ShowHsl(Hue->value(), Sat->value(), Lum->value()); });
    }
    for (QSpinBox* box : {Red, Green, Blue}) {
        connect(box, &QSpinBox::valueChanged, this,
                [this] { ShowRgb(QColor(Red->value(), Green->value(), Blue->value())); });
    }
    return values;
}

QDialogButtonBox* ColorDialog::BuildButtons() {
    auto* buttons = new QDialogButtonBox;
    OkButton = Named(buttons->addButton(QDialogButtonBox::Ok), QStringLiteral("OkButton"));
    CancelButton =
        Named(buttons->addButton(QDialogButtonBox::Cancel), QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ColorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ColorDialog::reject);
    return buttons;
}

void ColorDialog::SetColor(TColor color) {
    color_ = FromQColor(ToQColor(color));
}

QColor ColorDialog::CustomColor(int slot) const {
    return keptCustom_.at(std::size_t(slot));
}

void ColorDialog::ShowColor(const QColor& color, int hue, int saturation, int luminance) {
    current_ = color;
    hue_ = hue;
    saturation_ = saturation;
    luminance_ = luminance;
    const std::array<std::pair<QSpinBox*, int>, 6> boxes{{{Hue, hue},
                                                          {Sat, saturation},
                                                          {Lum, luminance},
                                                          {Red, color.red()},
                                                          {Green, color.green()},
                                                          {Blue, color.blue()}}};
    for (const auto& [box, value] : boxes) {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
    Field->Mark(hue, saturation);
    Luminance->Mark(hue, saturation, luminance);
    QPalette palette = Preview->palette();
    palette.setColor(QPalette::Window, color);
    Preview->setPalette(palette);
}

void ColorDialog::ShowRgb(const QColor& color) {
    // A grey has no hue: keep the field's mark where it was.
    const int hue = color.hslHue() < 0 ? hue_ : color.hslHue();
    ShowColor(color, hue, color.hslSaturation(), color.lightness());
}

void ColorDialog::ShowHsl(int hue, int saturation, int luminance) {
    ShowColor(QColor::fromHsl(hue, saturation, luminance).toRgb(), hue, saturation, luminance);
}

void ColorDialog::SwatchClicked(QAbstractButton* button) {
    const auto custom = std::find(CustomColors.begin(), CustomColors.end(), button);
    if (custom != CustomColors.end()) {
        nextCustom_ = int(custom - CustomColors.begin());
        ShowRgb(shownCustom_[std::size_t(nextCustom_)]);
        return;
    }
    const auto basic = std::find(BasicColors.begin(), BasicColors.end(), button);
    if (basic != BasicColors.end())
        ShowRgb(BasicColor(int(basic - BasicColors.begin())));
}

void ColorDialog::AddCustomClicked() {
    // Into the chosen slot, or the next one after the last addition.
    shownCustom_[std::size_t(nextCustom_)] = current_;
    PaintSlots();
    nextCustom_ = (nextCustom_ + 1) % kCustomCount;
}

void ColorDialog::PaintSlots() {
    for (int index = 0; index < kCustomCount; ++index) {
        QPushButton* slot = CustomColors[std::size_t(index)];
        const QColor& color = shownCustom_[std::size_t(index)];
        PaintSwatch(slot, color);
        slot->setAccessibleName(SwatchName("Custom", index, color));
    }
}

void ColorDialog::accept() {
    color_ = FromQColor(current_);
    keptCustom_ = shownCustom_;
    QDialog::accept();
}

void ColorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Every opening starts from the slots kept by the last OK and from Color().
    shownCustom_ = keptCustom_;
    PaintSlots();
    nextCustom_ = 0;
    const QColor color = ToQColor(color_);
    swatches_->setExclusive(false);
    for (QAbstractButton* button : swatches_->buttons())
        button->setChecked(false);
    swatches_->setExclusive(true);
    for (int index = 0; index < kBasicCount; ++index) {
        if (BasicColor(index) == color)
            BasicColors[std::size_t(index)]->setChecked(true);
    }
    ShowRgb(color);
    PlaceThirdDownOnce(*this);
    // Each opening starts afresh on the chosen basic colour, or the first, wherever
    // the focus was when the dialog last closed.
    basicSwatches_->FocusChosen(Qt::OtherFocusReason);
}

} // namespace velorin
