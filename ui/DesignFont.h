#pragma once

#include <QFont>

// The window's font at a pixel size: SimSun as designed, then every CJK face that a Windows,
// macOS or Linux desktop is likely to have, the fonts the Debian package accepts included.
// The whole application uses it, so dialogs and menus match the window.
QFont designFont(int pixelSize);

// The same with a fixed-width face for Latin text, as the half-width Latin of the designed
// font is: the values and the tool's output line up, and I and l stay apart in Base64.
QFont fixedWidthDesignFont(int pixelSize);

// The pixel size of the window's text.
inline constexpr int DesignFontPixelSize = 12;
