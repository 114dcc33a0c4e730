#include "ExtractValues.h"

namespace {

// The last line holding the marker is the one with its last occurrence, so the search runs
// backwards from the end and usually stops after the few lines the key tool wrote last.
std::optional<QString> lastMarkedLine(QStringView text, QLatin1StringView marker)
{
    const qsizetype at = text.lastIndexOf(marker);
    if (at < 0)
        return std::nullopt;
    qsizetype begin = at;
    while (begin > 0 && !endsValueLine(text.at(begin - 1)))
        --begin;
    qsizetype end = at + marker.size();
    while (end < text.size() && !endsValueLine(text.at(end)))
        ++end;
    return text.sliced(begin, end - begin).toString().remove(marker);
}

} // namespace

ExtractedValues ExtractValues(QStringView text)
{
    return {lastMarkedLine(text, QLatin1StringView(PrivateKeyMarker)),
            lastMarkedLine(text, QLatin1StringView(PublicKeyMarker)),
            lastMarkedLine(text, QLatin1StringView(PasswordMarker))};
}
