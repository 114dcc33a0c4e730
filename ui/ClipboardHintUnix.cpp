#include "ClipboardHint.h"

// KDE's mark, which the clipboard managers of other X11 and Wayland desktops heed too.
const char* clipboardHintMimeType()
{
    return "x-kde-passwordManagerHint";
}

QByteArray clipboardHintValue()
{
    return QByteArrayLiteral("secret");
}

void registerClipboardHintType() {}
