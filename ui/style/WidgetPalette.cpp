#include "WidgetPalette.h"

#include "WidgetKinds.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Only roles whose colour differs from the window's are given: children take their parent's,
// and a scroll bar in a white field must stay as pale blue as any other.
struct WidgetLook
{
    QColor text;
    QColor disabledText;
    QPalette::ColorRole backgroundRole = QPalette::NoRole;
    QColor background{};
    QColor disabledBackground{};
    bool selection = false;
};

QColor labelText(const QWidget* label, const StyleColours& colours)
{
    // A label drawn in the link role, as an address is, takes the accent.
    if (label->foregroundRole() == QPalette::Link)
        return colours.colour(StyleColour::Accent);
    if (hasAncestor(label, &is<QMessageBox>))
        return colours.colour(StyleColour::MessageText);
    if (hasAncestor(label, &is<QStatusBar>))
        return colours.colour(StyleColour::OnAccent);
    return colours.colour(StyleColour::Text);
}

std::optional<WidgetLook> lookOf(const QWidget* widget, const StyleColours& colours)
{
    const auto colour = [&colours](StyleColour which) { return colours.colour(which); };
    // A tool tip is a label too, drawn on the accent.
    if (isToolTip(widget))
        return WidgetLook{.text = colour(StyleColour::OnAccent),
                          .disabledText = colour(StyleColour::OnAccent),
                          .backgroundRole = QPalette::ToolTipBase,
                          .background = colour(StyleColour::Accent),
                          .disabledBackground = colour(StyleColour::Accent)};
    if (is<QLabel>(widget)) {
        const QColor text = labelText(widget, colours);
        return WidgetLook{.text = text, .disabledText = text};
    }
    if (is<QPushButton>(widget))
        return WidgetLook{.text = colour(StyleColour::OnAccent),
                          .disabledText = colour(StyleColour::MutedText)};
    if (isField(widget) || is<QPlainTextEdit>(widget))
        return WidgetLook{.text = colour(StyleColour::Text),
                          .disabledText = colour(StyleColour::MutedText),
                          .backgroundRole = QPalette::Base,
                          .background = colour(StyleColour::Field),
                          .disabledBackground = colour(StyleColour::Page),
                          .selection = true};
    if (is<QGroupBox>(widget))
        return WidgetLook{.text = colour(StyleColour::Text),
                          .disabledText = colour(StyleColour::Text)};
    if (is<QStatusBar>(widget))
        return WidgetLook{.text = colour(StyleColour::OnAccent),
                          .disabledText = colour(StyleColour::OnAccent)};
    return std::nullopt;
}

} // namespace

std::optional<QPalette> widgetPalette(const QWidget* widget, const StyleColours& colours)
{
    const std::optional<WidgetLook> look = lookOf(widget, colours);
    const bool window = widget->isWindow();
    if (!look && !window)
        return std::nullopt;

    const QPalette& current = widget->palette();
    QPalette palette = current;
    // A window, and all in it, keeps the look's colours when the application palette changes;
    // a colour the window was given itself stays.
    if (window) {
        palette = widget->testAttribute(Qt::WA_SetPalette) ? current.resolve(colours.palette())
                                                           : colours.palette();
    }
    if (!look)
        return palette;
    // A text colour the widget was given itself stays.
    const auto setDefault = [&](QPalette::ColorGroup group, QPalette::ColorRole role,
                                const QColor& colour) {
        if (!(widget->testAttribute(Qt::WA_SetPalette) && current.isBrushSet(group, role)))
            palette.setColor(group, role, colour);
    };
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor& text = disabled ? look->disabledText : look->text;
        for (const QPalette::ColorRole role :
             {QPalette::ButtonText, widget->foregroundRole(), QPalette::WindowText, QPalette::Text})
            setDefault(group, role, text);
        // Placeholders: the text colour at half strength.
        QColor placeholder = text;
        placeholder.setAlpha((placeholder.alpha() + 1) / 2);
        setDefault(group, QPalette::PlaceholderText, placeholder);
        if (look->backgroundRole != QPalette::NoRole) {
            palette.setColor(group, look->backgroundRole,
                             disabled ? look->disabledBackground : look->background);
        }
        if (look->selection) {
            palette.setColor(group, QPalette::Highlight, colours.colour(StyleColour::Selection));
            palette.setColor(group, QPalette::HighlightedText,
                             colours.colour(StyleColour::OnAccent));
        }
    }
    return palette;
}
