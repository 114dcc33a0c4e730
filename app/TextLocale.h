#pragma once

// Kestrune's titles and texts are Chinese whatever the user's language. Under a locale that is
// not UTF-8 (LC_ALL=C, or no locale set at all) Xlib turns a window's legacy title into
// mojibake, which older window managers, pagers and window tools show. Qt from 6.5 switches to
// C.UTF-8 by itself in that case; this does the same for earlier Qt. Only the character
// classification changes; messages, numbers and collation stay as the user set them.
// Call it after the application object exists (Qt reads the locale while it is built) and
// before the first window is shown. Does nothing on Windows (TextLocaleWindows.cpp).
void useUtf8CharacterTypes();
