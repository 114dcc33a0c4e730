#include "WindowLossWatch.h"

// Windows and macOS take no window from its program: there is nothing to watch.
bool WindowLossWatch::nativeEventFilter(const QByteArray&, void*, qintptr*)
{
    return false;
}
