#include "ConsoleOutput.h"

#include <windows.h>

void useUtf8Console()
{
    // A handle is a console when it has a console mode; a pipe or file has none.
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (console)
        SetConsoleOutputCP(CP_UTF8);
}
