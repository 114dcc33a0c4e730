/*
 * Decodes one stream's bytes piece by piece and rewrites line ends in place, remembering a final
 * CR for the next call.
 */
#include "ChunkDecoder.h"

ChunkDecoder::ChunkDecoder() : m_decoder(QStringDecoder::System) {}

QString ChunkDecoder::decode(QByteArrayView bytes)
{
    QString text = m_decoder.decode(bytes);
    if (!m_lastWasCarriageReturn && !text.contains(QLatin1Char('\r')))
        return text; // the usual case: LF line ends only
    // Writing never overtakes reading, so one buffer serves both: "a\r\nb" becomes "a\nb", cut to
    // three characters.
    qsizetype out = 0;
    for (qsizetype in = 0; in < text.size(); ++in) {
        const QChar c = text.at(in);
        if (c == QLatin1Char('\n') && m_lastWasCarriageReturn) {
            m_lastWasCarriageReturn = false; // second half of a CR LF
            continue;
        }
        m_lastWasCarriageReturn = c == QLatin1Char('\r');
        text[out++] = m_lastWasCarriageReturn ? QChar(QLatin1Char('\n')) : c;
    }
    text.truncate(out);
    return text;
}
