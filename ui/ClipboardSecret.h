#pragma once

#include <QString>

class QMimeData;

// Clipboard data for a secret: the text, marked so that clipboard managers and the system's
// clipboard history keep no copy of it. Each platform has its own mark:
// x-kde-passwordManagerHint on Linux and other X11/Wayland desktops,
// ExcludeClipboardContentFromMonitorProcessing on Windows, org.nspasteboard.ConcealedType on
// macOS (Qt 6.5 and later).
QMimeData* secretMimeData(const QString& text);

// The MIME type that carries the mark on this platform, as Qt's clipboard sees it.
QString secretHintMimeType();
