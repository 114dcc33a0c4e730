#include "CoreDumps.h"

// A crash leaves a dump only where an administrator has set Windows Error Reporting to keep
// one: nothing to change.
void disableCoreDumps() {}
