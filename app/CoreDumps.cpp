/*
 * Turns core dumps off by platform: Linux defines both macros and takes both steps, Windows
 * neither.
 */
#include "CoreDumps.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

void disableCoreDumps()
{
#ifdef Q_OS_UNIX
    // Soft and hard limit alike, so an unprivileged process cannot raise it again.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#endif
#ifdef Q_OS_LINUX
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}
