#include "MarkedLines.h"

#include "ExtractValues.h"

namespace {

const QLatin1StringView Markers[] = {QLatin1StringView(PrivateKeyMarker),
                                     QLatin1StringView(PublicKeyMarker),
                                     QLatin1StringView(PasswordMarker)};

qsizetype firstLineEnd(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (endsValueLine(text.at(i)))
            return i;
    }
    return -1;
}

qsizetype lastLineEnd(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (endsValueLine(text.at(i)))
            return i;
    }
    return -1;
}

bool holdsMarker(QStringView line)
{
    for (const QLatin1StringView marker : Markers) {
        if (line.contains(marker))
            return true;
    }
    return false;
}

// Every marker ends in a colon, and no other of its characters is one.
bool endsMarker(QStringView text, qsizetype colon)
{
    for (const QLatin1StringView marker : Markers) {
        if (colon + 1 >= marker.size() &&
            text.sliced(colon + 1 - marker.size(), marker.size()) == marker)
            return true;
    }
    return false;
}

} // namespace

void MarkedLines::append(QStringView piece)
{
    const qsizetype firstEnd = firstLineEnd(piece, 0);
    if (firstEnd < 0) {
        m_open += piece;
        return;
    }
    // The open line ends in this piece.
    m_open += piece.first(firstEnd + 1);
    if (holdsMarker(m_open))
        m_kept += m_open;
    const qsizetype lastEnd = lastLineEnd(piece);
    keepMarkedLines(piece.sliced(firstEnd + 1, lastEnd - firstEnd));
    m_open = piece.sliced(lastEnd + 1).toString();
}

void MarkedLines::keepMarkedLines(QStringView wholeLines)
{
    // Found by their colons, a fast search, rather than by going through every line.
    for (qsizetype colon = wholeLines.indexOf(QLatin1Char(':')); colon >= 0;
         colon = wholeLines.indexOf(QLatin1Char(':'), colon + 1)) {
        if (!endsMarker(wholeLines, colon))
            continue;
        qsizetype begin = colon;
        while (begin > 0 && !endsValueLine(wholeLines.at(begin - 1)))
            --begin;
        const qsizetype end = firstLineEnd(wholeLines, colon);
        m_kept += wholeLines.sliced(begin, end + 1 - begin);
        colon = end; // the rest of this line is kept already
    }
}

void MarkedLines::clear()
{
    m_kept.clear();
    m_open.clear();
}
