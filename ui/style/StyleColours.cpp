#include "StyleColours.h"

#include "ApplicationSetup.h"

namespace {

// Sapphire Kamri: deep sapphire frame, pale blue surfaces, black text.
QList<StyleColours::Named> sapphireKamri()
{
    return {
        {QStringLiteral("surface"), QColor(0xe8, 0xee, 0xf8)},      // the form, dialogs
        {QStringLiteral("page"), QColor(0xf2, 0xf6, 0xfc)},         // the tab page, group
        {QStringLiteral("field"), QColor(0xff, 0xff, 0xff)},        // edit fields
        {QStringLiteral("text"), QColor(0x00, 0x00, 0x00)},         // every text on them
        {QStringLiteral("muted-text"), QColor(0x6b, 0x76, 0x8a)},   // disabled, placeholder
        {QStringLiteral("message-text"), QColor(0x0b, 0x24, 0x55)}, // message boxes
        {QStringLiteral("accent"), QColor(0x1f, 0x4e, 0x9c)},       // selected tab, status bar
        {QStringLiteral("accent-top"), QColor(0x3d, 0x6f, 0xc4)},   // button gradient's top
        {QStringLiteral("hover"), QColor(0x2a, 0x5f, 0xb5)},
        {QStringLiteral("hover-top"), QColor(0x55, 0x85, 0xd6)},
        {QStringLiteral("accent-deep"), QColor(0x16, 0x3b, 0x78)}, // button border, pressed
        {QStringLiteral("ink"), QColor(0x0b, 0x24, 0x55)},         // darkest borders
        {QStringLiteral("on-accent"), QColor(0xff, 0xff, 0xff)},   // text on the accent
        {QStringLiteral("field-border"), QColor(0x7c, 0x9c, 0xd0)},
        {QStringLiteral("group-border"), QColor(0x9d, 0xb4, 0xdc)},
        {QStringLiteral("tab"), QColor(0xdb, 0xe5, 0xf5)},
        {QStringLiteral("tab-hover"), QColor(0xc4, 0xd5, 0xf0)},
        {QStringLiteral("selection"), QColor(0x2a, 0x5f, 0xb5)},
        // Amber: stands out both on the blue buttons and on the pale surfaces.
        {QStringLiteral("focus"), QColor(0xff, 0xb3, 0x00)},
    };
}

} // namespace

StyleColours::StyleColours(QList<Named> colours) : m_colours(std::move(colours)) {}

std::optional<StyleColours> StyleColours::of(const QString& styleName)
{
    if (styleName == QLatin1String(DefaultStyleName))
        return StyleColours(sapphireKamri());
    return std::nullopt;
}

QColor StyleColours::colour(const QString& name) const
{
    for (const Named& named : m_colours) {
        if (named.name == name)
            return named.colour;
    }
    return {};
}

QPalette StyleColours::palette() const
{
    const QColor text = colour(QStringLiteral("text"));
    const QColor muted = colour(QStringLiteral("muted-text"));
    const QColor onAccent = colour(QStringLiteral("on-accent"));
    // Button and window first: Qt derives the bevel shades (light, mid, dark, shadow) from them.
    QPalette palette(colour(QStringLiteral("tab")), colour(QStringLiteral("surface")));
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
    palette.setColor(QPalette::Base, colour(QStringLiteral("field")));
    palette.setColor(QPalette::AlternateBase, colour(QStringLiteral("page")));
    palette.setColor(QPalette::Highlight, colour(QStringLiteral("selection")));
    palette.setColor(QPalette::HighlightedText, onAccent);
    palette.setColor(QPalette::ToolTipBase, colour(QStringLiteral("accent")));
    palette.setColor(QPalette::ToolTipText, onAccent);
    palette.setColor(QPalette::BrightText, onAccent);
    palette.setColor(QPalette::Link, colour(QStringLiteral("accent")));
    palette.setColor(QPalette::LinkVisited, colour(QStringLiteral("accent-deep")));
    return palette;
}
