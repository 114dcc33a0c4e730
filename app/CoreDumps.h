#pragma once

// The password typed into the window lives in this process's memory, so no core file may
// carry it to the disk. Turns core dumps off for this process and the key tool it starts:
// on Unix the core file size limit goes to zero (children inherit it), and on Linux the
// process is also marked not dumpable, which also stops a core piped to a crash collector
// and keeps other processes of the user from reading its memory. On Windows nothing is
// changed: a crash leaves a dump only where an administrator has set Windows Error
// Reporting to keep one.
void disableCoreDumps();
