#include "CoreDumps.h"

#include <sys/resource.h>

// Linux also marks the process not dumpable (CoreDumpsLinux.cpp); the other Unix systems
// have only the limit.
void disableCoreDumps()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}
