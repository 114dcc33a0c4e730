/*
 * Turns the pool's connection properties text into key and value entries and back, with ';' and
 * '=' as plain separators.
 */
#include "ConnectionProperties.h"

#include <QStringList>

SettingEntries splitConnectionProperties(const QString& text)
{
    SettingEntries properties;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.isEmpty())
            continue;
        const qsizetype at = entry.indexOf(QLatin1Char('='));
        // "a=b=c" gives key "a" and value "b=c"; with no '=', or one at position 0, the entire
        // entry becomes the key.
        if (at > 0)
            properties.append({entry.left(at), entry.mid(at + 1)});
        else
            properties.append({entry, QString()});
    }
    return properties;
}

std::optional<QString> joinConnectionProperties(const QList<std::pair<QString, QString>>& entries)
{
    QStringList joined;
    for (const auto& [key, value] : entries) {
        if (key.contains(QLatin1Char(';')) || key.contains(QLatin1Char('=')) ||
            value.contains(QLatin1Char(';')))
            return std::nullopt;
        joined.append(key + QLatin1Char('=') + value);
    }
    return joined.join(QLatin1Char(';'));
}
