/*
 * Finds out by a trial conversion whether Windows can pass an argument on intact; elsewhere the
 * answer is yes.
 */
#include "CommandLineCharset.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

bool commandLineCarries(const QString& text)
{
#ifdef Q_OS_WIN
    // Empty text must return here: its conversion length of 0 would read as failure.
    if (text.isEmpty() || GetACP() == CP_UTF8)
        return true;
    // No best-fit mapping: "é" must not quietly become "e".
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<LPCWCH>(text.utf16()),
                            int(text.size()), nullptr, 0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
#else
    Q_UNUSED(text);
    return true;
#endif
}
