#pragma once

#include <QFile>
#include <QString>

// One value ("privateKey", "publicKey" or "password") of a key set the real key tool printed,
// kept in the fixtures (keyset-*.txt); empty when the file or the line is missing.
inline QString recordedKeySetValue(const QString& keySet, const QString& name)
{
    QFile set(QStringLiteral(KESTRUNE_FIXTURES "/") + keySet);
    if (!set.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : set.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.startsWith(name + QLatin1Char(':')))
            return text.mid(name.size() + 1);
    }
    return {};
}
