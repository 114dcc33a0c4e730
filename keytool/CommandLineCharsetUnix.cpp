#include "CommandLineCharset.h"

// The child runs with a UTF-8 locale (ChildProcessSetupUnix.cpp), which carries everything.
bool commandLineCarries(const QString& text)
{
    Q_UNUSED(text);
    return true;
}
