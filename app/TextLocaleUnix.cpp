/*
 * Sets LC_CTYPE to the name utf8LocaleName() finds, unless it is UTF-8 already.
 */
#include "TextLocale.h"

#include "Utf8Locale.h"

#include <clocale>

void useUtf8CharacterTypes()
{
    if (characterTypesAreUtf8())
        return;
    if (const QByteArray name = utf8LocaleName(); !name.isEmpty())
        std::setlocale(LC_CTYPE, name.constData());
}
