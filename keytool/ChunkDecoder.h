#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

// Turns the bytes of one output stream into pane text, piece by piece.
//
// One decoder lives for one stream of one run, so a character whose bytes are split
// between two reads still comes out whole. Bytes are decoded with the system encoding
// (UTF-8 on Linux and macOS, the ANSI code page on Windows); a zero byte is kept as a
// character and does not end the text. CR LF, a lone LF and a lone CR all become one
// LF, also when the CR and the LF arrive in different pieces.
class ChunkDecoder
{
public:
    ChunkDecoder();

    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
    bool m_lastWasCarriageReturn = false;
};
