#include "app/velorin_style.h"

#include "month/device_pixels.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

namespace velorin {

namespace {

// An icon that asks the style for its pictures on first use. A menu bar asks for
// its overflow button's icon when it is made, though the button shows only when
// the bar is too narrow for its items; reading the icon's pictures at that moment
// scans the image-format plugins, a cost of millions of instructions at start-up.
class DeferredStandardIcon : public QIconEngine {
public:
    // The direction is the one at the asking: the pictures point the other way
    // right to left.
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which,
                         Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().actualSize(size, mode, state);
    }
    // An engine is asked in device pixels; QIcon::pixmap takes logical ones.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return Made().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Made().availableSizes(mode, state);
    }
    bool isNull() override { return Made().isNull(); }
    QString key() const override { return QStringLiteral("VelorinDeferredStandardIcon"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& Made() {
        if (!made_) {
            made_ = true;
            if (style_) {
                QStyleOption option;
                option.direction = direction_;
                icon_ = style_->standardIcon(which_, &option);
            }
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    bool made_ = false;
    QIcon icon_;
};

bool isButtonPanel(const QStyleOption* option) {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    return button != nullptr && !(button->features & QStyleOptionButton::Flat);
}

// A push button as the panels and the grid's header are drawn: square, on a face of
// the button colour, with an edge two rings deep, raised, or sunken while pressed or
// on, and a ring of the shadow colour round the default button. Each ring a whole
// number of device pixels wide.
void drawButtonPanel(const QStyleOptionButton& button, QPainter& painter) {
    const DevicePixels device(painter);
    const QRect& area = button.rect;
    int left = device.at(area.left());
    int top = device.at(area.top());
    int right = device.at(area.left() + area.width());
    int bottom = device.at(area.top() + area.height());
    const QPalette& palette = button.palette;
    painter.fillRect(device.rect(left, top, right, bottom), palette.brush(QPalette::Button));
    const auto ring = [&](QPalette::ColorRole topLeft, QPalette::ColorRole bottomRight) {
        device.fillRaisedBevel(painter, left, top, right, bottom, device.line,
                               palette.color(topLeft), palette.color(bottomRight));
        left += device.line;
        top += device.line;
        right -= device.line;
        bottom -= device.line;
    };
    const bool isDefault = button.features & QStyleOptionButton::DefaultButton;
    if (isDefault)
        ring(QPalette::Shadow, QPalette::Shadow);
    if (button.state & (QStyle::State_Sunken | QStyle::State_On)) {
        ring(QPalette::Dark, QPalette::Light);
        ring(QPalette::Shadow, QPalette::Midlight);
    } else {
        ring(QPalette::Light, QPalette::Shadow);
        ring(QPalette::Midlight, QPalette::Dark);
    }
    // Focus, once the keys have moved it: a dotted rectangle a pixel inside the edge,
    // as the grid marks its focused cell; clear of a swatch's picture.
    if ((button.state & QStyle::State_HasFocus) &&
        (button.state & QStyle::State_KeyboardFocusChange)) {
        painter.save();
        painter.setPen(QPen(palette.color(QPalette::ButtonText), 1, Qt::DotLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const qreal inset = (isDefault ? 4 : 3) + 0.5;
        painter.drawRect(QRectF(area).adjusted(inset, inset, -inset, -inset));
        painter.restore();
    }
}

} // namespace

int VelorinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
    // A pressed button's caption and picture go down and right with its face.
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void VelorinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelButtonCommand && isButtonPanel(option)) {
        drawButtonPanel(*qstyleoption_cast<const QStyleOptionButton*>(option), *painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int VelorinStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // A disabled item of a menu is reached by the arrows, so that a keyboard or
    // screen reader user learns it is there and unavailable; it still does nothing.
    // The menu bar's blank spacer stays passed over.
    if (hint == SH_Menu_AllowActiveAndDisabled && qobject_cast<const QMenu*>(widget) != nullptr)
        return 1;
    // Alt pressed in an open menu does not close it. A screen reader's bridge holds
    // each key until the reader has seen it, but a menu's access key opens the menu
    // first: the held Alt of Alt+A then came to the open menu and closed it again.
    if (hint == SH_MenuBar_AltKeyNavigation && qobject_cast<const QMenu*>(widget) != nullptr)
        return 0;
    // The logo's hint shows after the pointer has rested on it for 500 ms.
    if (hint == SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void VelorinStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // After Alt, or Escape out of a menu, the menu bar takes the keys with one item
    // current, but a style may light an item only while its menu is open: the bar
    // then looked as if nothing had the keys. The current item is lit as when open.
    if (element == CE_MenuBarItem && widget != nullptr && widget->hasFocus() &&
        (option->state & State_Selected) && !(option->state & State_Sunken)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem lit(*item);
            lit.state |= State_Sunken;
            QProxyStyle::drawControl(element, &lit, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QIcon VelorinStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new DeferredStandardIcon(
            baseStyle(), icon, option ? option->direction : QGuiApplication::layoutDirection()));
    return QProxyStyle::standardIcon(icon, option, widget);
}

} // namespace velorin
