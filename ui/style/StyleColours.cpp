#include "StyleColours.h"

namespace {

struct Named
{
    StyleColour name;
    QColor colour;
};

// Sapphire Kamri: deep sapphire frame, pale blue surfaces, black text.
constexpr Named SapphireKamri[] = {
    {StyleColour::Surface, QColor(0xe8, 0xee, 0xf8)},
    {StyleColour::Page, QColor(0xf2, 0xf6, 0xfc)},
    {StyleColour::Field, QColor(0xff, 0xff, 0xff)},
    {StyleColour::Text, QColor(0x00, 0x00, 0x00)},
    {StyleColour::MutedText, QColor(0x6b, 0x76, 0x8a)},
    {StyleColour::MessageText, QColor(0x0b, 0x24, 0x55)},
    {StyleColour::Accent, QColor(0x1f, 0x4e, 0x9c)},
    {StyleColour::AccentTop, QColor(0x3d, 0x6f, 0xc4)},
    {StyleColour::Hover, QColor(0x2a, 0x5f, 0xb5)},
    {StyleColour::HoverTop, QColor(0x55, 0x85, 0xd6)},
    {StyleColour::AccentDeep, QColor(0x16, 0x3b, 0x78)},
    {StyleColour::Ink, QColor(0x0b, 0x24, 0x55)},
    {StyleColour::OnAccent, QColor(0xff, 0xff, 0xff)},
    {StyleColour::FieldBorder, QColor(0x7c, 0x9c, 0xd0)},
    {StyleColour::GroupBorder, QColor(0x9d, 0xb4, 0xdc)},
    {StyleColour::Tab, QColor(0xdb, 0xe5, 0xf5)},
    {StyleColour::TabHover, QColor(0xc4, 0xd5, 0xf0)},
    {StyleColour::Selection, QColor(0x2a, 0x5f, 0xb5)},
    // Amber: stands out both on the blue buttons and on the pale surfaces.
    {StyleColour::Focus, QColor(0xff, 0xb3, 0x00)},
    // Red that reads on the white pane and stands apart from the black output.
    {StyleColour::ErrorText, QColor(0xb0, 0x00, 0x20)},
};

// A look's table in the order of the names; every name given exactly once, or no build.
template <std::size_t N> constexpr StyleColours::Table tableOf(const Named (&named)[N])
{
    static_assert(N == StyleColourCount, "a look names every colour once");
    StyleColours::Table table{};
    std::array<bool, StyleColourCount> given{};
    for (const Named& entry : named) {
        const auto at = std::size_t(entry.name);
        if (given[at])
            throw "a colour named twice"; // not a constant expression: the build stops here
        given[at] = true;
        table[at] = entry.colour;
    }
    return table;
}

constexpr StyleColours::Table SapphireKamriTable = tableOf(SapphireKamri);

} // namespace

StyleColours StyleColours::sapphireKamri()
{
    return StyleColours(SapphireKamriTable);
}

std::optional<StyleColours> StyleColours::of(const QString& styleName)
{
    if (styleName == QLatin1String(SapphireKamriName))
        return sapphireKamri();
    return std::nullopt;
}

QPalette StyleColours::palette() const
{
    const QColor text = colour(StyleColour::Text);
    const QColor muted = colour(StyleColour::MutedText);
    const QColor onAccent = colour(StyleColour::OnAccent);
    // Button and window first: Qt derives the bevel shades (light, mid, dark, shadow) from them.
    QPalette palette(colour(StyleColour::Tab), colour(StyleColour::Surface));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::PlaceholderText, muted);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Base, colour(StyleColour::Field));
    palette.setColor(QPalette::AlternateBase, colour(StyleColour::Page));
    palette.setColor(QPalette::Highlight, colour(StyleColour::Selection));
    palette.setColor(QPalette::HighlightedText, onAccent);
    palette.setColor(QPalette::ToolTipBase, colour(StyleColour::Accent));
    palette.setColor(QPalette::ToolTipText, onAccent);
    palette.setColor(QPalette::BrightText, onAccent);
    palette.setColor(QPalette::Link, colour(StyleColour::Accent));
    palette.setColor(QPalette::LinkVisited, colour(StyleColour::AccentDeep));
    return palette;
}
