#include "TextLocale.h"

#include "Utf8Locale.h"

#include <clocale>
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
    if (const QByteArray name = utf8LocaleName(); !name.isEmpty())
        std::setlocale(LC_CTYPE, name.constData());
}
