#include "TextLocale.h"

// Window titles on Windows are UTF-16 whatever the locale: nothing to change.
void useUtf8CharacterTypes() {}
