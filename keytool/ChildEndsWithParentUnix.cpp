#include "ChildEndsWithParent.h"

// macOS and the BSDs have no parent-death signal.
void endChildWithParent(QProcess&) {}
