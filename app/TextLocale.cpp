/*
 * On Unix, tries a short list of UTF-8 locales for LC_CTYPE until the C library itself reports
 * UTF-8; elsewhere it does nothing.
 */
#include "TextLocale.h"

#include <QtGlobal>

#if defined(Q_OS_UNIX)
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

namespace {

bool characterTypesAreUtf8()
{
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

} // namespace

void useUtf8CharacterTypes()
{
    if (characterTypesAreUtf8())
        return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "en_US.utf8"}) {
        // An accepted name is not proof enough, so the codeset is asked for again.
        if (std::setlocale(LC_CTYPE, name) && characterTypesAreUtf8())
            return;
    }
}
#else
void useUtf8CharacterTypes() {}
#endif
