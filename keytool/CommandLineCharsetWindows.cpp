#include "CommandLineCharset.h"

#include <qt_windows.h>

bool commandLineCarries(const QString& text)
{
    if (text.isEmpty() || GetACP() == CP_UTF8)
        return true;
    // No best-fit mapping: "é" must not quietly become "e".
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(text.utf16()),
                            int(text.size()), nullptr, 0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
}
