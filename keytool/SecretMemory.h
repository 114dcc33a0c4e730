#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The password in this program's memory: held in storage of its own and overwritten before
// that storage is let go, so that it does not linger in freed memory once a run no longer
// needs it.

// A copy of the text in storage that no other string shares, so that wipe() reaches it.
QString unsharedCopy(QStringView text);

// Overwrites the string's storage with zeros and empties it. Storage shared with another string
// is that string's: it is left as it is, and only this string's own copy is overwritten.
void wipe(QString& secret);
void wipe(QByteArray& secret);

// Bytes that are overwritten when they are let go.
class WipedBytes
{
public:
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { wipe(bytes); }

    QByteArray bytes;
};
