#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The name of the look the program is designed in.
inline constexpr char SapphireKamriName[] = "Sapphire Kamri";

// The colours a look names. A misspelt name does not compile.
enum class StyleColour
{
    Surface,     // the form, dialogs
    Page,        // the tab page, group
    Field,       // edit fields
    Text,        // every text on them
    MutedText,   // disabled, placeholder
    MessageText, // message boxes
    Accent,      // selected tab, status bar
    AccentTop,   // button gradient's top
    Hover,
    HoverTop,
    AccentDeep, // button border, pressed
    Ink,        // darkest borders
    OnAccent,   // text on the accent
    FieldBorder,
    GroupBorder,
    Tab,
    TabHover,
    Selection,
    Focus,
    ErrorText, // the tool's errors in the output pane
};
inline constexpr std::size_t StyleColourCount = std::size_t(StyleColour::ErrorText) + 1;

// The colours of one of the program's looks, kept in one table: its style draws with them,
// the application palette is made of them, so that whatever Qt paints (dialogs, menus, scroll
// bars, text) matches it and no system theme shows through, and the output pane marks the
// tool's errors with one of them.
class StyleColours
{
public:
    using Table = std::array<QColor, StyleColourCount>;

    explicit constexpr StyleColours(const Table& colours) : m_colours(colours) {}

    // The colours of a look the program carries; nothing for an unknown name.
    static std::optional<StyleColours> of(const QString& styleName);
    static StyleColours sapphireKamri();

    QColor colour(StyleColour which) const { return m_colours[std::size_t(which)]; }
    // Every role in every colour group, so that none is taken from the system.
    QPalette palette() const;

private:
    Table m_colours;
};
