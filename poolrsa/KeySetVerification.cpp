#include "KeySetVerification.h"

#include "JdkRsaKeyRules.h"
#include "PoolCipher.h"

#include <QByteArray>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>

namespace {

struct PkeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct Pkcs8Free
{
    void operator()(PKCS8_PRIV_KEY_INFO* info) const { PKCS8_PRIV_KEY_INFO_free(info); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Only the alphabet, padding where it belongs, and nothing else: decoding then encoding again
// must give back the very same text.
std::optional<QByteArray> strictBase64(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

bool isRsa(const Pkey& key)
{
    return key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
}

// DER must be consumed whole: trailing bytes would be data the pool never looks at.
Pkey publicKeyFromDer(const QByteArray& der)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    Pkey key(d2i_PUBKEY(nullptr, &cursor, long(der.size())));
    if (!isRsa(key) ||
        cursor != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
        return nullptr;
    return key;
}

Pkey privateKeyFromDer(const QByteArray& der)
{
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, Pkcs8Free> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, long(der.size())));
    if (!info || cursor != reinterpret_cast<const unsigned char*>(der.constData()) + der.size())
        return nullptr;
    Pkey key(EVP_PKCS82PKEY(info.get()));
    return isRsa(key) ? std::move(key) : nullptr;
}

struct BignumFree
{
    void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
struct BignumContextFree
{
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

Bignum keyNumber(const Pkey& key, const char* name)
{
    BIGNUM* number = nullptr;
    EVP_PKEY_get_bn_param(key.get(), name, &number);
    return Bignum(number);
}

// The private key's parts agree with each other: n = pq, d inverts e modulo p-1 and q-1, and
// the CRT values are the ones derived from them. The library's own pairwise check also tests
// the primes for primality, which costs milliseconds and tells nothing more here.
bool isConsistent(const Pkey& privateKey)
{
    const Bignum n = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_N);
    const Bignum e = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_E);
    const Bignum d = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_D);
    const Bignum p = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_FACTOR1);
    const Bignum q = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_FACTOR2);
    const Bignum dp = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_EXPONENT1);
    const Bignum dq = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_EXPONENT2);
    const Bignum qInverse = keyNumber(privateKey, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    std::unique_ptr<BN_CTX, BignumContextFree> context(BN_CTX_new());
    const Bignum product(BN_new()), pMinus1(BN_new()), qMinus1(BN_new()), value(BN_new());
    if (!n || !e || !d || !p || !q || !dp || !dq || !qInverse || !context || !product || !pMinus1 ||
        !qMinus1 || !value)
        return false;
    auto equals = [](const Bignum& a, const Bignum& b) { return BN_cmp(a.get(), b.get()) == 0; };
    // (x * y) mod m == 1
    auto inverts = [&](const BIGNUM* x, const BIGNUM* y, const BIGNUM* m) {
        return BN_mod_mul(value.get(), x, y, m, context.get()) == 1 && BN_is_one(value.get());
    };
    // x mod m == expected
    auto reduces = [&](const Bignum& x, const Bignum& m, const Bignum& expected) {
        return BN_nnmod(value.get(), x.get(), m.get(), context.get()) == 1 &&
               equals(value, expected);
    };
    return BN_mul(product.get(), p.get(), q.get(), context.get()) == 1 && equals(product, n) &&
           BN_sub(pMinus1.get(), p.get(), BN_value_one()) == 1 &&
           BN_sub(qMinus1.get(), q.get(), BN_value_one()) == 1 && !BN_is_zero(pMinus1.get()) &&
           !BN_is_zero(qMinus1.get()) && inverts(d.get(), e.get(), pMinus1.get()) &&
           inverts(d.get(), e.get(), qMinus1.get()) && reduces(d, pMinus1, dp) &&
           reduces(d, qMinus1, dq) && inverts(qInverse.get(), q.get(), p.get());
}

} // namespace

KeySetCheck verifyKeySet(const KeySet& values, const QString& password)
{
    const std::optional<QByteArray> privateDer = strictBase64(values.privateKey);
    const Pkey privateKey = privateDer ? privateKeyFromDer(*privateDer) : nullptr;
    if (!privateKey)
        return KeySetCheck::PrivateKeyMalformed;

    const std::optional<QByteArray> publicDer = strictBase64(values.publicKey);
    const Pkey publicKey = publicDer ? publicKeyFromDer(*publicDer) : nullptr;
    if (!publicKey)
        return KeySetCheck::PublicKeyMalformed;

    if (jdkRsaKeyVerdict(privateKey.get(), false) != JdkRsaKeyVerdict::Accepted ||
        jdkRsaKeyVerdict(publicKey.get()) != JdkRsaKeyVerdict::Accepted)
        return KeySetCheck::PoolRejectsKey;

    const std::optional<QByteArray> cipher = strictBase64(values.encryptedPassword);
    if (!cipher || cipher->size() != EVP_PKEY_get_size(publicKey.get()))
        return KeySetCheck::CipherMalformed;

    const std::optional<QByteArray> plain = openWithPublicKey(publicKey.get(), *cipher);
    if (!plain)
        return KeySetCheck::CipherDoesNotDecrypt;
    if (*plain != password.toUtf8())
        return KeySetCheck::PasswordDiffers;

    // The same modulus and exponent, and private parts that really work with them.
    if (EVP_PKEY_eq(privateKey.get(), publicKey.get()) != 1 || !isConsistent(privateKey))
        return KeySetCheck::KeysDoNotMatch;
    return KeySetCheck::Verified;
}
