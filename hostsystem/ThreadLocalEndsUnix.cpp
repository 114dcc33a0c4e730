#include "ThreadLocalEnds.h"

// The C++ runtimes on Linux and macOS keep thread_local variables natively and destroy them
// before their storage goes: nothing to set up.
void readyThreadLocalEnds() {}
