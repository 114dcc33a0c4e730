/*
 * Compares names in a reduced form: connection-properties and connectionProperties both become
 * connectionproperties, brackets are dropped too, and dots stay.
 */
#include "SettingsEditor.h"

QString canonicalElement(QStringView element)
{
    QString name;
    for (const QChar c : element) {
        if (c != u'-' && c != u'_' && c != u'[' && c != u']')
            name += c.toLower();
    }
    return name;
}

bool sameElement(QStringView a, QStringView b)
{
    return canonicalElement(a) == canonicalElement(b);
}
