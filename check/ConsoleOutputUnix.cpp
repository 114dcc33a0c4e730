#include "ConsoleOutput.h"

// Terminals take the UTF-8 the program writes.
void useUtf8Console() {}
