#include "dialogs/color_dialog.h"

#include "dialogs/color_levels.h"
#include "dialogs/hue_saturation_field.h"
#include "dialogs/luminance_bar.h"
#include "dialogs/qt_texts.h"
#include "dialogs/swatch_pane.h"
#include "dialogs/text_box_accessible.h"
#include "platform/window_placement.h"

#include <QAccessible>
#include <QAccessibleWidget>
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

template <typename Widget> Widget* named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Basic colour `index` of 48, laid out 6 rows by 8 columns: seven hues from light
// (top) to dark (bottom), and a column of greys from white to black.
QColor basicColor(int index) {
    constexpr std::array<int, 7> kHues{0, 30, 60, 120, 180, 240, 300};
    constexpr std::array<float, 6> kLightness{0.875f, 0.6875f, 0.5f, 0.375f, 0.25f, 0.125f};
    constexpr std::array<int, 6> kGreys{255, 192, 160, 128, 64, 0};
    const auto row = std::size_t(index / 8);    // [0, 5]
    const auto column = std::size_t(index % 8); // [0, 7]
    if (column == 7)
        return QColor(kGreys[row], kGreys[row], kGreys[row]);
    // Lightness one half gives the pure colours, exactly. Rounded to the 8-bit
    // levels a colour is stored in, so that the colour read back matches its swatch.
    return QColor::fromRgb(
        QColor::fromHslF(float(kHues[column]) / 360.0f, 1.0f, kLightness[row]).rgb());
}

// What a screen reader says for a swatch: its place and the colour it holds.
QString swatchName(const char* kind, int index, const QColor& color) {
    return QStringLiteral("%1 color %2: red %3, green %4, blue %5")
        .arg(QLatin1String(kind))
        .arg(index + 1)
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

// The swatch shows its colour, framed in black while it is the chosen one. The
// icon holds both looks and is made again only for a new colour: every new icon
// is drawn anew at paint time into the pixmap cache, which then fills with the
// swatches of every opening.
void paintSwatch(QPushButton* button, const QColor& color) {
    if (button->property("swatchColor").value<QColor>() == color && !button->icon().isNull())
        return;
    button->setProperty("swatchColor", color);
    QPixmap plain(button->iconSize());
    plain.fill(color);
    QPixmap framed = plain;
    {
        QPainter painter(&framed);
        painter.setPen(QPen(Qt::black, 2));
        painter.drawRect(QRectF(framed.rect()).adjusted(1, 1, -1, -1));
    }
    QIcon icon;
    icon.addPixmap(plain, QIcon::Normal, QIcon::Off);
    icon.addPixmap(framed, QIcon::Normal, QIcon::On);
    button->setIcon(icon);
}

// A swatch as a screen reader knows it: one of a group of which one is chosen, a
// radio button, selected while it holds the dialog's colour. A push button's
// checked state is not spoken.
class SwatchAccessible final : public QAccessibleWidget {
public:
    explicit SwatchAccessible(QPushButton* swatch)
        : QAccessibleWidget(swatch, QAccessible::RadioButton) {}

    QAbstractButton* swatch() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = swatch()->isChecked();
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name == pressAction())
            swatch()->click();
        else
            QAccessibleWidget::doAction(name);
    }
};

constexpr char kSwatchProperty[] = "velorinSwatch";

QAccessibleInterface* swatchFactory(const QString& className, QObject* object) {
    return markedWidgetInterface<QPushButton, SwatchAccessible>(className, object, kSwatchProperty);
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

} // namespace

ColorDialog::ColorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Dcolor"));
    setWindowTitle(qtTranslates("QColorDialog", "Select Color")
                       ? qtText("QColorDialog", "Select Color")
                       : QStringLiteral("Color"));
    QAccessible::installFactory(&swatchFactory);
    keptCustom_.fill(QColor(Qt::white));
    shownCustom_ = keptCustom_;
    current_ = toQColor(color_);
    buildControls();
}

void ColorDialog::buildControls() {
    swatches_ = new QButtonGroup(this);
    QVBoxLayout* swatchColumn = buildSwatchColumn();
    QVBoxLayout* mixingColumn = buildMixingColumn();
    QDialogButtonBox* buttons = buildButtons();

    auto* panes = new QHBoxLayout;
    panes->addLayout(swatchColumn);
    panes->addSpacing(12);
    panes->addLayout(mixingColumn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(panes);
    top->addWidget(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

QVBoxLayout* ColorDialog::buildSwatchColumn() {
    basicSwatches_ = buildSwatchPane(QStringLiteral("Basic"), basicColors_);
    for (int index = 0; index < kBasicCount; ++index) {
        QPushButton* swatch = basicColors_[std::size_t(index)];
        paintSwatch(swatch, basicColor(index));
        swatch->setAccessibleName(swatchName("Basic", index, basicColor(index)));
    }
    SwatchPane* customSwatches = buildSwatchPane(QStringLiteral("Custom"), customColors_);
    paintSlots();
    connect(swatches_, &QButtonGroup::buttonClicked, this, &ColorDialog::swatchClicked);

    auto* basicLabel = new QLabel(qtText("QColorDialog", "&Basic colors") + u':');
    basicLabel->setBuddy(basicSwatches_);
    auto* customLabel = new QLabel(qtText("QColorDialog", "&Custom colors") + u':');
    customLabel->setBuddy(customSwatches);
    // The custom-colour part is always open, so its switch stays disabled.
    auto* define = named(new QPushButton(QStringLiteral("&Define Custom Colors >>")),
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
SwatchPane* ColorDialog::buildSwatchPane(const QString& kind, std::span<QPushButton*> buttons) {
    auto* pane = new SwatchPane;
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        QPushButton* button = makeSwatch(kind + QString::number(index));
        grid->addWidget(button, int(index / 8), int(index % 8));
        buttons[index] = button;
        pane->swatches.push_back(button);
    }
    return pane;
}

QPushButton* ColorDialog::makeSwatch(const QString& name) {
    auto* button = new QPushButton;
    button->setProperty(kSwatchProperty, true);
    named(button, name);
    button->setFixedSize(26, 20);
    button->setIconSize(QSize(18, 12));
    button->setCheckable(true);
    button->setFocusPolicy(Qt::TabFocus);
    // Enter on a swatch is OK, as anywhere else in the dialog.
    button->setAutoDefault(false);
    swatches_->addButton(button);
    return button;
}

QVBoxLayout* ColorDialog::buildMixingColumn() {
    QHBoxLayout* picker = buildPicker();
    QVBoxLayout* preview = buildPreview();
    QGridLayout* values = buildValueBoxes();
    addCustomButton_ = named(new QPushButton(qtText("QColorDialog", "&Add to Custom Colors")),
                             QStringLiteral("AddCustom"));
    connect(addCustomButton_, &QPushButton::clicked, this, &ColorDialog::addCustomClicked);

    auto* lower = new QHBoxLayout;
    lower->addLayout(preview);
    lower->addLayout(values);
    auto* column = new QVBoxLayout;
    column->addLayout(picker);
    column->addLayout(lower);
    column->addWidget(addCustomButton_);
    return column;
}

QHBoxLayout* ColorDialog::buildPicker() {
    field_ = named(new HueSaturationField, QStringLiteral("Field"));
    field_->setAccessibleName(QStringLiteral("Hue and saturation"));
    field_->onPick = [this](int hue, int saturation) { showHsl(hue, saturation, luminance_); };
    luminanceBar_ = named(new LuminanceBar, QStringLiteral("Luminance"));
    luminanceBar_->setAccessibleName(QStringLiteral("Luminance"));
    luminanceBar_->onPick = [this](int luminance) { showHsl(hue_, saturation_, luminance); };
    auto* picker = new QHBoxLayout;
    picker->addWidget(field_);
    picker->addWidget(luminanceBar_);
    return picker;
}

QVBoxLayout* ColorDialog::buildPreview() {
    preview_ = named(new QLabel, QStringLiteral("Preview"));
    preview_->setFixedSize(70, 44);
    preview_->setAutoFillBackground(true);
    preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* caption = new QLabel(QStringLiteral("Color|Solid"));
    caption->setAlignment(Qt::AlignHCenter);
    auto* column = new QVBoxLayout;
    column->addWidget(preview_);
    column->addWidget(caption);
    return column;
}

QGridLayout* ColorDialog::buildValueBoxes() {
    // Built here, where the boxes (private members) may be named.
    static const std::array<ValueBox, 6> kValueBoxes{{
        {&ColorDialog::hueBox_, "Hue", "Hu&e:", kMaxHue, 0, 0},
        {&ColorDialog::satBox_, "Sat", "&Sat:", kMaxLevel, 1, 0},
        {&ColorDialog::lumBox_, "Lum", "&Lum:", kMaxLevel, 2, 0},
        {&ColorDialog::redBox_, "Red", "&Red:", kMaxLevel, 0, 2},
        {&ColorDialog::greenBox_, "Green", "&Green:", kMaxLevel, 1, 2},
        {&ColorDialog::blueBox_, "Blue", "Bl&ue:", kMaxLevel, 2, 2},
    }};
    auto* values = new QGridLayout;
    for (const ValueBox& entry : kValueBoxes) {
        auto* box = named(new QSpinBox, QLatin1String(entry.name));
        box->setRange(0, entry.maximum);
        this->*entry.box = box;
        auto* label = new QLabel(qtText("QColorDialog", entry.caption));
        label->setBuddy(box);
        values->addWidget(label, entry.row, entry.column, Qt::AlignRight);
        values->addWidget(box, entry.row, entry.column + 1);
    }
    for (QSpinBox* box : {hueBox_, satBox_, lumBox_}) {
        connect(box, &QSpinBox::valueChanged, this,
                [this] { showHsl(hueBox_->value(), satBox_->value(), lumBox_->value()); });
    }
    for (QSpinBox* box : {redBox_, greenBox_, blueBox_}) {
        connect(box, &QSpinBox::valueChanged, this, [this] {
            showRgb(QColor(redBox_->value(), greenBox_->value(), blueBox_->value()));
        });
    }
    return values;
}

QDialogButtonBox* ColorDialog::buildButtons() {
    auto* buttons = new QDialogButtonBox;
    okButton_ = named(buttons->addButton(QDialogButtonBox::Ok), QStringLiteral("OkButton"));
    cancelButton_ =
        named(buttons->addButton(QDialogButtonBox::Cancel), QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ColorDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ColorDialog::reject);
    return buttons;
}

void ColorDialog::setColor(StoredColor color) {
    color_ = fromQColor(toQColor(color));
}

QColor ColorDialog::customColor(int slot) const {
    return keptCustom_.at(std::size_t(slot));
}

void ColorDialog::showColor(const QColor& color, int hue, int saturation, int luminance) {
    current_ = color;
    hue_ = hue;
    saturation_ = saturation;
    luminance_ = luminance;
    const std::array<std::pair<QSpinBox*, int>, 6> boxes{{{hueBox_, hue},
                                                          {satBox_, saturation},
                                                          {lumBox_, luminance},
                                                          {redBox_, color.red()},
                                                          {greenBox_, color.green()},
                                                          {blueBox_, color.blue()}}};
    for (const auto& [box, value] : boxes) {
        const QSignalBlocker block(box);
        box->setValue(value);
    }
    field_->mark(hue, saturation);
    luminanceBar_->mark(hue, saturation, luminance);
    QPalette palette = preview_->palette();
    palette.setColor(QPalette::Window, color);
    preview_->setPalette(palette);
}

void ColorDialog::showRgb(const QColor& color) {
    // A grey has no hue: keep the field's mark where it was.
    const int hue = color.hslHue() < 0 ? hue_ : color.hslHue();
    showColor(color, hue, color.hslSaturation(), color.lightness());
}

void ColorDialog::showHsl(int hue, int saturation, int luminance) {
    showColor(QColor::fromHsl(hue, saturation, luminance).toRgb(), hue, saturation, luminance);
}

void ColorDialog::swatchClicked(QAbstractButton* button) {
    const auto custom = std::find(customColors_.begin(), customColors_.end(), button);
    if (custom != customColors_.end()) {
        nextCustom_ = int(custom - customColors_.begin());
        showRgb(shownCustom_[std::size_t(nextCustom_)]);
        return;
    }
    const auto basic = std::find(basicColors_.begin(), basicColors_.end(), button);
    if (basic != basicColors_.end())
        showRgb(basicColor(int(basic - basicColors_.begin())));
}

void ColorDialog::addCustomClicked() {
    // Into the chosen slot, or the next one after the last addition.
    shownCustom_[std::size_t(nextCustom_)] = current_;
    paintSlots();
    nextCustom_ = (nextCustom_ + 1) % kCustomCount;
}

void ColorDialog::paintSlots() {
    for (int index = 0; index < kCustomCount; ++index) {
        QPushButton* slot = customColors_[std::size_t(index)];
        const QColor& color = shownCustom_[std::size_t(index)];
        paintSwatch(slot, color);
        slot->setAccessibleName(swatchName("Custom", index, color));
    }
}

void ColorDialog::accept() {
    color_ = fromQColor(current_);
    keptCustom_ = shownCustom_;
    QDialog::accept();
}

void ColorDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Every opening starts from the slots kept by the last OK and from color().
    shownCustom_ = keptCustom_;
    paintSlots();
    nextCustom_ = 0;
    const QColor color = toQColor(color_);
    swatches_->setExclusive(false);
    for (QAbstractButton* button : swatches_->buttons())
        button->setChecked(false);
    swatches_->setExclusive(true);
    for (int index = 0; index < kBasicCount; ++index) {
        if (basicColor(index) == color)
            basicColors_[std::size_t(index)]->setChecked(true);
    }
    showRgb(color);
    placeThirdDownOnce(*this);
    // Each opening starts afresh on the chosen basic colour, or the first, wherever
    // the focus was when the dialog last closed; the swatch shows its focus mark
    // from the start, as after a key, since the keys are how a swatch is reached.
    setAttribute(Qt::WA_KeyboardFocusChange);
    basicSwatches_->focusChosen(Qt::OtherFocusReason);
}

} // namespace velorin
