/*
 * Tests each line for all three markers, so a line carrying two of them sets two values, each
 * still containing the other's marker.
 */
#include "ExtractValues.h"

namespace {

void takeMarked(const QString& line, const QLatin1StringView marker, std::optional<QString>& value)
{
    // A line holding just the marker gives a present but empty value.
    if (line.contains(marker))
        value = QString(line).remove(marker);
}

} // namespace

ExtractedValues ExtractValues(const QStringList& lines)
{
    ExtractedValues found;
    for (const QString& line : lines) {
        takeMarked(line, QLatin1StringView(PrivateKeyMarker), found.privateKey);
        takeMarked(line, QLatin1StringView(PublicKeyMarker), found.publicKey);
        takeMarked(line, QLatin1StringView(PasswordMarker), found.password);
    }
    return found;
}
