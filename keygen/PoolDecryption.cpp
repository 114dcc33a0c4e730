/*
 * Recovers a password from its encrypted text with the public key, and reports which stage stopped
 * it. The key is parsed and checked against the JDK's rules before the cipher is decoded, because
 * the cipher's size limit comes from the key. A rejected key and a malformed cipher also carry a
 * detail text.
 */
#include "PoolDecryption.h"

#include "RsaKeyText.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {

struct ContextFree
{
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// Opening a block made with the private key is signature recovery in OpenSSL's terms: its
// decrypt call takes no block type 1 with a public key.
std::optional<QByteArray> openWithPublicKey(EVP_PKEY* key, const QByteArray& cipher)
{
    std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    // OpenSSL reports some failures, such as an unsupported operation, with negative values, hence
    // the comparison with zero or less.
    if (!context || EVP_PKEY_verify_recover_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(cipher.constData());
    size_t length = 0;
    // Without an output buffer this call only gives the room needed. For a 2048-bit key that is
    // 256 bytes; an 8-byte password then sets the length to 8 in the second call, and the buffer
    // is cut to match.
    if (EVP_PKEY_verify_recover(context.get(), nullptr, &length, in, size_t(cipher.size())) <= 0)
        return std::nullopt;
    QByteArray plain(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_verify_recover(context.get(), reinterpret_cast<unsigned char*>(plain.data()),
                                &length, in, size_t(cipher.size())) <= 0)
        return std::nullopt;
    plain.truncate(qsizetype(length));
    return plain;
}

} // namespace

PoolDecryption decryptAsThePool(const QString& publicKey, const QString& encryptedPassword)
{
    using Outcome = PoolDecryption::Outcome;
    const RsaKey key = rsaPublicKeyFromText(publicKey);
    if (!key) {
        // Tried only after parsing as a public key has failed, so that a private key pasted into
        // the wrong field gets its own outcome.
        if (rsaPrivateKeyFromText(publicKey))
            return {Outcome::KeyIsPrivate, {}, {}};
        return {Outcome::KeyMalformed, {}, {}};
    }
    if (const std::optional<QString> reason = jdkRejectsRsaKey(key.get()))
        return {Outcome::KeyRejected, {}, *reason};

    const std::optional<QByteArray> cipher = poolBase64(encryptedPassword);
    const int blockSize = EVP_PKEY_get_size(key.get());
    // Only an upper bound: with a 256-byte block, 257 bytes stop here, while a shorter cipher goes
    // on to OpenSSL.
    if (!cipher || cipher->size() > blockSize)
        return {Outcome::CipherMalformed, {}, QString::number(blockSize)};
    std::optional<QByteArray> plain = openWithPublicKey(key.get(), *cipher);
    if (!plain)
        return {Outcome::CipherDoesNotOpen, {}, {}};
    return {Outcome::Decrypted, *plain, {}};
}
