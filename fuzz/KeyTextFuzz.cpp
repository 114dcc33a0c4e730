// The key texts the 检查 page takes: a private key and a password to encrypt (the first line
// and the rest), and the same two as a public key and a cipher to decrypt as the pool would,
// on a thread with the stack the page gives its runs.
#include "CheckThread.h"
#include "PasswordEncryption.h"
#include "PoolDecryption.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString key = lineEnd < 0 ? text : text.left(lineEnd);
    const QString rest = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
    runOnCheckThread([&key, &rest] {
        encryptionStatusText(encryptWithPrivateKey(key, rest));
        decryptAsThePool(key, rest);
    });
    return 0;
}
