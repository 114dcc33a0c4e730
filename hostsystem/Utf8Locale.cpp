/*
 * Finds a locale that uses UTF-8 by loading candidates one at a time and asking the C library for
 * the codeset of each, without switching the program's own locale. The same codeset test, applied
 * to the locale now in force, tells whether the program already works in UTF-8.
 */
#include "Utf8Locale.h"

#include <QtGlobal>

#include <clocale>
#include <langinfo.h>
#include <strings.h>

#ifdef Q_OS_MACOS
#include <xlocale.h>
#endif

namespace {

bool isUtf8Codeset(const char* codeset)
{
    return codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
}

bool isUtf8Locale(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
    if (locale == locale_t(nullptr))
        return false; // not installed
    const bool utf8 = isUtf8Codeset(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8;
}

} // namespace

QByteArray utf8LocaleName()
{
    // Worked out on the first call and then kept, so a later change to LC_ALL, LC_CTYPE or LANG
    // has no effect on the answer.
    static const QByteArray name = [] {
        const QByteArray candidates[] = {"C.UTF-8",           "C.utf8",        qgetenv("LC_ALL"),
                                         qgetenv("LC_CTYPE"), qgetenv("LANG"), "en_US.UTF-8",
                                         "en_US.utf8"};
        for (const QByteArray& candidate : candidates) {
            if (isUtf8Locale(candidate))
                return candidate;
        }
        return QByteArray();
    }();
    return name;
}

bool characterTypesAreUtf8()
{
    return isUtf8Codeset(::nl_langinfo(CODESET));
}
