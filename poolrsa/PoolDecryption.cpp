/*
 * Opens an encrypted password with the public key and reports the first step that fails. The key
 * is judged before the cipher text, so when both are bad the outcome names the key.
 */
#include "PoolDecryption.h"

#include "PoolCipher.h"
#include "RsaKeyText.h"

#include <openssl/evp.h>

PoolDecryption decryptAsThePool(const QString& publicKey, const QString& encryptedPassword)
{
    using Outcome = PoolDecryption::Outcome;
    const RsaKey key = rsaPublicKeyFromText(publicKey, Base64Reading::AsThePool);
    if (!key) {
        // Read again as a private key just to tell swapped keys from broken text.
        if (rsaPrivateKeyFromText(publicKey, Base64Reading::AsThePool))
            return {Outcome::KeyIsPrivate, {}, {}};
        return {Outcome::KeyMalformed, {}, {}};
    }
    if (const std::optional<QString> reason = jdkRejectsRsaKey(key.get()))
        return {Outcome::KeyRejected, {}, *reason};

    const std::optional<QByteArray> cipher =
        base64Bytes(encryptedPassword, Base64Reading::AsThePool);
    // 256 for a 2048-bit key; a shorter cipher text goes on to the decryption.
    const int blockSize = EVP_PKEY_get_size(key.get());
    if (!cipher || cipher->size() > blockSize)
        return {Outcome::CipherMalformed, {}, QString::number(blockSize)};
    std::optional<QByteArray> plain = openWithPublicKey(key.get(), *cipher);
    if (!plain)
        return {Outcome::CipherDoesNotOpen, {}, {}};
    return {Outcome::Decrypted, *plain, {}};
}
