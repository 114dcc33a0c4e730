/*
 * Draws buttons, fields, tabs, group boxes, the status bar and tool tips in the look's own
 * colours, and hands everything else to Fusion through QProxyStyle. Each override tests the
 * element and the widget's kind; a case that does not match breaks out of the switch and reaches
 * the base call at the end. The measures below are shared: what sizeFromContents adds around a
 * text, subElementRect or tabContents takes off again, so a change to one side must be made on the
 * other. Colours come from m_colours, and polish and unpolish swap widget palettes in and out as a
 * pair.
 */
#include "SapphireKamriStyle.h"

#include "WidgetKinds.h"
#include "WidgetPalette.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The look's measures in pixels: borders, corner radii and the space around the text.
constexpr int ButtonRadius = 3;
constexpr int ButtonPaddingX = 6;
constexpr int ButtonPaddingY = 2;
constexpr int FieldRadius = 2;
constexpr int GroupRadius = 4;
constexpr int TabRadius = 3;
constexpr int TabPaddingX = 14;
constexpr int TabPaddingY = 3;
constexpr QMargins TabMargins(2, 3, 2, 2); // left, top, right, bottom
// Seen from across the room: keyboard users must find the focus at a glance. The ring is
// wider than the border it replaces, and takes its width from the padding, so the text
// stays put.
constexpr int FocusWidth = 2;
constexpr int BorderWidth = 1;

// Where a widget's original palette is kept while the look gives it its own colours.
constexpr char OwnPaletteProperty[] = "_kestrune_own_palette";

QMargins even(int width)
{
    return {width, width, width, width};
}

// A rounded box: the background inside a border of the given width, the corners' curve as
// Qt draws a style sheet's border-radius.
void drawBox(QPainter* painter, const QRect& rect, int radius, int borderWidth,
             const QColor& border, const QBrush& background)
{
    // Square boxes are two fills, the outer one in the border's colour, so the background must be
    // opaque to cover the middle.
    if (radius == 0) {
        painter->fillRect(rect, border);
        painter->fillRect(rect.marginsRemoved(even(borderWidth)), background);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(border, borderWidth));
    painter->setBrush(background);
    // A pen is centred on its path, so the path moves in by half the width to keep the whole
    // stroke inside the rectangle: 0.5 for a normal border, 1 for the focus ring.
    const qreal half = borderWidth / 2.0;
    // The curve shrinks as the border widens: a button's radius of 3 gives 2 with the normal
    // border and 1 with the focus ring. A border wider than the radius gives 0, not a negative
    // curve.
    const qreal curve = qMax(0, radius - borderWidth);
    painter->drawRoundedRect(QRectF(rect).adjusted(half, half, -half, -half), curve, curve);
    painter->restore();
}

bool hasFocus(const QStyleOption* option)
{
    return option->state.testFlag(QStyle::State_HasFocus);
}

bool isEnabled(const QStyleOption* option)
{
    return option->state.testFlag(QStyle::State_Enabled);
}

// The tab bar of a tab widget, whose page sits right under its tabs.
bool isPagedTabBar(const QWidget* widget)
{
    // Qt may pass either the tab widget or its bar when it asks for a metric, so both are
    // accepted. A tab bar standing on its own does not count.
    return is<QTabWidget>(widget) ||
           (is<QTabBar>(widget) && is<QTabWidget>(widget->parentWidget()));
}

// Where a tab's text goes: inside its margins, border and padding.
QRect tabContents(const QRect& tab)
{
    // Takes off 17 pixels left and right (2 + 1 + 14), 7 at the top (3 + 1 + 3) and 6 at the
    // bottom (2 + 1 + 3), which are the 34 and 13 that sizeFromContents adds to a tab.
    return tab.marginsRemoved(TabMargins)
        .marginsRemoved(QMargins(BorderWidth + TabPaddingX, BorderWidth + TabPaddingY,
                                 BorderWidth + TabPaddingX, BorderWidth + TabPaddingY));
}

// Tells whether the tabs are above the page. The pane is worked out here for that position; the
// other three are left to Fusion.
bool isNorth(const QStyleOptionTabWidgetFrame* frame)
{
    return frame->shape == QTabBar::RoundedNorth || frame->shape == QTabBar::TriangularNorth;
}

} // namespace

// QProxyStyle takes ownership of the Fusion style made here, so it is not deleted by this class.
SapphireKamriStyle::SapphireKamriStyle(const StyleColours& colours)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_colours(colours)
{
}

QColor SapphireKamriStyle::colour(StyleColour which) const
{
    return m_colours.colour(which);
}

QPalette SapphireKamriStyle::standardPalette() const
{
    return m_colours.palette();
}

void SapphireKamriStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Hovered tabs light up.
    if (is<QTabBar>(widget))
        widget->setAttribute(Qt::WA_Hover);
    if (const std::optional<QPalette> palette = widgetPalette(widget, m_colours)) {
        // Saved on the first polish alone. A widget can be polished again while it already wears
        // the look's palette, and saving that one would lose the original.
        if (!widget->property(OwnPaletteProperty).isValid()) {
            // A widget without a palette of its own is recorded as a default QPalette. Putting
            // that back makes it inherit from its parent again, whereas saving the inherited
            // colours would pin them to it.
            const QPalette own =
                widget->testAttribute(Qt::WA_SetPalette) ? widget->palette() : QPalette();
            widget->setProperty(OwnPaletteProperty, own);
        }
        widget->setPalette(*palette);
    }
}

void SapphireKamriStyle::unpolish(QWidget* widget)
{
    const QVariant own = widget->property(OwnPaletteProperty);
    if (own.isValid()) {
        // An invalid QVariant removes the property, so a later polish saves the palette afresh
        // instead of keeping an outdated one.
        widget->setProperty(OwnPaletteProperty, QVariant());
        widget->setPalette(own.value<QPalette>());
    }
    if (is<QTabBar>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
    QProxyStyle::unpolish(widget);
}

void SapphireKamriStyle::drawPushButton(const QStyleOption* option, QPainter* painter) const
{
    QBrush background;
    // The order matters: a disabled button looks flat even if it is also pressed or hovered, and a
    // pressed one ignores hovering.
    if (!isEnabled(option)) {
        background = colour(StyleColour::Tab);
    } else if (option->state.testFlag(State_Sunken)) {
        background = colour(StyleColour::AccentDeep);
    } else {
        const bool hovered = option->state.testFlag(State_MouseOver);
        // Lighter at the top, across the space inside the border.
        const QRect inside = option->rect.marginsRemoved(even(BorderWidth));
        // QRect's bottomLeft is in the last row of pixels, not below it. For a button 26 pixels
        // high at 0, the inside covers rows 1 to 24, and the added point ends the gradient at 25,
        // the true lower edge.
        QLinearGradient gradient(inside.topLeft(), inside.bottomLeft() + QPoint(0, 1));
        gradient.setColorAt(0, colour(hovered ? StyleColour::HoverTop : StyleColour::AccentTop));
        gradient.setColorAt(1, colour(hovered ? StyleColour::Hover : StyleColour::Accent));
        background = gradient;
    }
    QColor border = colour(isEnabled(option) ? StyleColour::AccentDeep : StyleColour::GroupBorder);
    int borderWidth = BorderWidth;
    // The ring replaces the border and is drawn inside the same rectangle. subElementRect still
    // counts with BorderWidth, so the label is not moved.
    if (hasFocus(option)) {
        border = colour(StyleColour::Focus);
        borderWidth = FocusWidth;
    }
    drawBox(painter, option->rect, ButtonRadius, borderWidth, border, background);
}

void SapphireKamriStyle::drawField(const QStyleOption* option, QPainter* painter) const
{
    // Focus changes a field's border colour but not its width: a field has no padding here for a
    // wider border to use, and its contents start right after one pixel.
    const QColor border = colour(hasFocus(option) ? StyleColour::Accent : StyleColour::FieldBorder);
    const QColor background = colour(isEnabled(option) ? StyleColour::Field : StyleColour::Page);
    drawBox(painter, option->rect, FieldRadius, BorderWidth, border, background);
}

void SapphireKamriStyle::drawTab(const QStyleOption* option, QPainter* painter) const
{
    const bool selected = option->state.testFlag(State_Selected);
    QColor background = colour(selected ? StyleColour::Accent : StyleColour::Tab);
    // Hovering shows on unselected tabs; the selected one keeps its accent colour.
    if (!selected && option->state.testFlag(State_MouseOver))
        background = colour(StyleColour::TabHover);
    QColor border = colour(selected ? StyleColour::AccentDeep : StyleColour::FieldBorder);
    int borderWidth = BorderWidth;
    if (hasFocus(option)) {
        border = colour(StyleColour::Focus);
        borderWidth = FocusWidth;
    }
    // The margins stay unpainted, which leaves 4 pixels between the boxes of neighbouring tabs (2
    // from each).
    drawBox(painter, option->rect.marginsRemoved(TabMargins), TabRadius, borderWidth, border,
            background);
}

void SapphireKamriStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // A line edit that isField turns down keeps Fusion's panel. The same test guards its size
        // and its contents rectangle, so the three stay in step.
        if (isField(widget))
            return drawField(option, painter);
        break;
    case PE_FrameTabWidget:
        if (is<QTabWidget>(widget)) {
            return drawBox(painter, option->rect, 0, BorderWidth, colour(StyleColour::GroupBorder),
                           colour(StyleColour::Page));
        }
        break;
    case PE_PanelStatusBar:
        if (is<QStatusBar>(widget))
            return painter->fillRect(option->rect, colour(StyleColour::Accent));
        break;
    case PE_PanelScrollAreaCorner:
        // Between the scroll bars of a field: the field's colour.
        if (is<QPlainTextEdit>(widget)) {
            // The option is const and belongs to the caller, so the colour is changed in a copy
            // and Fusion does the drawing with it.
            QStyleOption corner(*option);
            corner.palette.setColor(
                QPalette::Window,
                colour(isEnabled(option) ? StyleColour::Field : StyleColour::Page));
            return QProxyStyle::drawPrimitive(element, &corner, painter, widget);
        }
        break;
    case PE_PanelTipLabel:
        return drawBox(painter, option->rect, 0, BorderWidth, colour(StyleColour::Ink),
                       colour(StyleColour::Accent));
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// A switch over the controls the look draws otherwise than Fusion; each case is short.
void SapphireKamriStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case CE_PushButton:
        // Fusion leaves out the keyboard focus frame around the text; the look has it.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && is<QPushButton>(widget)) {
            // Goes through proxy() so that the bevel and label cases below, or a style wrapped
            // around this one, take part. The bevel comes first because it fills the whole button
            // and would cover the text.
            proxy()->drawControl(CE_PushButtonBevel, button, painter, widget);
            QStyleOptionButton label(*button);
            // The label is laid out inside border and padding: a button of 80 by 26 leaves 66 by
            // 20 for the text.
            label.rect = proxy()->subElementRect(SE_PushButtonContents, button, widget);
            proxy()->drawControl(CE_PushButtonLabel, &label, painter, widget);
            if (hasFocus(button)) {
                QStyleOptionFocusRect focus;
                // Assigns just the QStyleOption part, such as state and palette. The focus option
                // keeps its own type and version, by which styles recognise it in a cast.
                focus.QStyleOption::operator=(*button);
                focus.rect = proxy()->subElementRect(SE_PushButtonFocusRect, button, widget);
                proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
            }
            return;
        }
        break;
    case CE_PushButtonBevel:
        if (is<QPushButton>(widget))
            return drawPushButton(option, painter);
        break;
    case CE_PushButtonLabel:
        if (is<QPushButton>(widget)) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton label(*button);
                // Fusion writes the label in the ButtonText role, so recolouring that role in a
                // copy is enough and the widget's palette is untouched.
                label.palette.setColor(
                    QPalette::ButtonText,
                    colour(isEnabled(option) ? StyleColour::OnAccent : StyleColour::MutedText));
                return QProxyStyle::drawControl(element, &label, painter, widget);
            }
        }
        break;
    case CE_ShapedFrame:
        if (is<QPlainTextEdit>(widget)) {
            const QColor border =
                colour(hasFocus(option) ? StyleColour::Accent : StyleColour::FieldBorder);
            // The text area paints its own background, so the frame is just an outline. This
            // relies on FieldRadius being above 0: for a radius of 0 drawBox fills the rectangle
            // with the border's colour, and an empty brush would not cover it.
            return drawBox(painter, option->rect, FieldRadius, BorderWidth, border, Qt::NoBrush);
        }
        break;
    case CE_TabBarTabShape:
        if (is<QTabBar>(widget))
            return drawTab(option, painter);
        break;
    case CE_TabBarTabLabel:
        if (is<QTabBar>(widget)) {
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
                // Laid out, and its keyboard focus frame drawn, in the space for the text.
                QStyleOptionTab label(*tab);
                // The rectangle handed in is the whole tab, margins included; without this the
                // text would be centred over the margins, which are uneven at top and bottom.
                label.rect = tabContents(tab->rect);
                const QColor text =
                    colour(tab->state.testFlag(State_Selected) ? StyleColour::OnAccent
                                                               : StyleColour::Accent);
                // Qt draws a tab's text in the tab bar's foreground role.
                label.palette.setColor(widget->foregroundRole(), text);
                return QProxyStyle::drawControl(element, &label, painter, widget);
            }
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SapphireKamriStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex* option, QPainter* painter,
                                            const QWidget* widget) const
{
    if (control == CC_GroupBox && is<QGroupBox>(widget)) {
        if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            QRect frame = group->rect;
            // A title or check box sits above the frame.
            if (!group->text.isEmpty() || group->subControls.testFlag(SC_GroupBoxCheckBox)) {
                // Uniting both rectangles gives the lowest edge of title and check box. If they
                // end in row 15, the frame starts in row 16; with neither, it fills the whole
                // widget.
                const QRect title =
                    subControlRect(control, option, SC_GroupBoxLabel, widget)
                        .united(subControlRect(control, option, SC_GroupBoxCheckBox, widget));
                frame.setTop(title.bottom() + 1);
            }
            drawBox(painter, frame, GroupRadius, BorderWidth, colour(StyleColour::GroupBorder),
                    colour(StyleColour::Page));
            QStyleOptionGroupBox rest(*group);
            // Fusion still draws the title and check box on top. With the frame left in, it would
            // paint its own over the box just drawn.
            rest.subControls &= ~SC_GroupBoxFrame;
            return QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int SapphireKamriStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const
{
    switch (metric) {
    // Fusion's values here would add to the padding and make the tabs larger than tabContents
    // expects.
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
        // The tabs' padding is in their size, and a selected tab's text does not move.
        if (is<QTabBar>(widget))
            return 0;
        break;
    case PM_ToolTipLabelFrameWidth:
        // The border is all the frame a tip has.
        if (isToolTip(widget))
            return BorderWidth;
        break;
    case PM_TabBarBaseOverlap:
        // The page's border starts just under the tabs.
        if (isPagedTabBar(widget))
            return 0;
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize SapphireKamriStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                           const QSize& size, const QWidget* widget) const
{
    switch (type) {
    case CT_PushButton:
        // Adds 14 to the width, 2 × (1 + 6), and 6 to the height, 2 × (1 + 2): contents of 40 by
        // 16 make a button of 54 by 22. Fusion is not asked, so its own button margins do not come
        // on top.
        if (is<QPushButton>(widget))
            return size +
                   QSize(2 * (BorderWidth + ButtonPaddingX), 2 * (BorderWidth + ButtonPaddingY));
        break;
    case CT_LineEdit:
        if (isField(widget))
            return size + QSize(2 * BorderWidth, 2 * BorderWidth);
        break;
    case CT_GroupBox:
        // The title, if any, and the border around it.
        if (is<QGroupBox>(widget))
            return size + QSize(2 * BorderWidth, 2 * BorderWidth);
        break;
    case CT_TabBarTab:
        if (is<QTabBar>(widget)) {
            // Grows the text's size by 34 by 13, counting the margins around the box as part of
            // the tab.
            return size +
                   QSize(2 * (BorderWidth + TabPaddingX) + TabMargins.left() + TabMargins.right(),
                         2 * (BorderWidth + TabPaddingY) + TabMargins.top() + TabMargins.bottom());
        }
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QRect SapphireKamriStyle::subElementRect(SubElement element, const QStyleOption* option,
                                         const QWidget* widget) const
{
    switch (element) {
    case SE_PushButtonContents:
    // The focus frame shares the label's rectangle, so it surrounds the text inside the padding
    // while the coloured ring follows the button's edge.
    case SE_PushButtonFocusRect:
        if (is<QPushButton>(widget)) {
            return option->rect.marginsRemoved(
                QMargins(BorderWidth + ButtonPaddingX, BorderWidth + ButtonPaddingY,
                         BorderWidth + ButtonPaddingX, BorderWidth + ButtonPaddingY));
        }
        break;
    case SE_LineEditContents:
        if (isField(widget))
            return option->rect.marginsRemoved(even(BorderWidth));
        break;
    case SE_ShapedFrameContents:
        if (is<QPlainTextEdit>(widget) || isToolTip(widget))
            return option->rect.marginsRemoved(even(BorderWidth));
        break;
    case SE_TabWidgetTabPane:
    case SE_TabWidgetTabContents:
        // The cast gives null for another kind of option, or none; together with tabs that are not
        // at the top, that case goes to Fusion.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
            frame && isNorth(frame) && is<QTabWidget>(widget)) {
            // The page's border overlaps the tabs' row by one pixel.
            const QRect tabs = proxy()->subElementRect(SE_TabWidgetTabBar, option, widget);
            QRect pane = option->rect;
            // QRect's bottom is the last row inside the rectangle. With the tabs in rows 0 to 29,
            // the pane starts in row 29 and its contents, inside the border, in row 30.
            pane.setTop(tabs.bottom());
            if (element == SE_TabWidgetTabPane)
                return pane;
            return pane.marginsRemoved(even(BorderWidth));
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QRect SapphireKamriStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                         SubControl subControl, const QWidget* widget) const
{
    // Without title and check box the frame fills the widget, as drawComplexControl paints it, so
    // the contents lose just its border. Other group boxes need room for the title, which Fusion
    // works out.
    if (control == CC_GroupBox && subControl == SC_GroupBoxContents) {
        if (const auto* group = qobject_cast<const QGroupBox*>(widget);
            group && group->title().isEmpty() && !group->isCheckable())
            return option->rect.marginsRemoved(even(BorderWidth));
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}
