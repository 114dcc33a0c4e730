/*
 * Seals bytes with an RSA private key and recovers them with the public key. Both functions make a
 * fresh context, run the init call, which has to come before the padding is set, and hand the
 * matching OpenSSL call to one shared helper. A failure at any step gives nullopt.
 */
#include "PoolCipher.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>

namespace {

struct ContextFree
{
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_PKEY_CTX, ContextFree>;

// Runs an OpenSSL call that is asked for the output's size first, then for the output.
template <typename Call>
std::optional<QByteArray> twoStep(EVP_PKEY_CTX* context, Call call, const QByteArray& input)
{
    const auto* in = reinterpret_cast<const unsigned char*>(input.constData());
    size_t length = 0;
    if (call(context, nullptr, &length, in, size_t(input.size())) <= 0)
        return std::nullopt;
    QByteArray output(qsizetype(length), Qt::Uninitialized);
    if (call(context, reinterpret_cast<unsigned char*>(output.data()), &length, in,
             size_t(input.size())) <= 0)
        return std::nullopt;
    // Recovery asks for room for a whole block but writes fewer bytes: with a 2048-bit key, "abc"
    // is given 256 bytes and cut to 3 here.
    output.truncate(qsizetype(length));
    return output;
}

} // namespace

std::optional<QByteArray> sealWithPrivateKey(EVP_PKEY* key, const QByteArray& plain)
{
    const Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!context || EVP_PKEY_sign_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    return twoStep(context.get(), EVP_PKEY_sign, plain);
}

std::optional<QByteArray> openWithPublicKey(EVP_PKEY* key, const QByteArray& cipher)
{
    const Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!context || EVP_PKEY_verify_recover_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return std::nullopt;
    return twoStep(context.get(), EVP_PKEY_verify_recover, cipher);
}
