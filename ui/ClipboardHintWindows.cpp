#include "ClipboardHint.h"

// A registered clipboard format of that name; its presence is the mark.
const char* clipboardHintMimeType()
{
    return "application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"";
}

QByteArray clipboardHintValue()
{
    return QByteArray("\0\0\0\0", 4);
}

void registerClipboardHintType() {}
