#pragma once

#include <QByteArray>

// Unix only: the first installed UTF-8 locale, in this order: the neutral C.UTF-8, the one the
// user has chosen, then the common English one. Empty when there is none. The key tool's child
// runs in it, and the program's own character types switch to it under a locale that is not
// UTF-8, so both read text the same way.
QByteArray utf8LocaleName();

// Unix only: whether this program's character types (LC_CTYPE) are UTF-8 now.
bool characterTypesAreUtf8();
