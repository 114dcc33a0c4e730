#pragma once

#include <QByteArrayView>
#include <QStringView>

// Whether the text, or the bytes, are plain ASCII (nothing above 0x7f): Base64 and the pool's
// values must be, and an ASCII password reads the same in every charset the pool's JVM may
// decode it in.
bool isAscii(QStringView text);
bool isAscii(QByteArrayView bytes);
