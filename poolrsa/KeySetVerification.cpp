/*
 * Runs a key set through checks ordered from cheap parsing to arithmetic, returning at the first
 * failure. Both keys are decoded and held to the JDK's rules before the public key is used to size
 * and open the encrypted password. Only when the password matches is the private key compared with
 * the public one and its own parts recomputed.
 */
#include "KeySetVerification.h"

#include "JdkRsaKeyRules.h"
#include "PoolCipher.h"
#include "RsaKeyNumber.h"
#include "RsaKeyText.h"

#include <QByteArray>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>
#include <optional>

namespace {

struct BignumContextFree
{
    void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};

// The private key's parts agree with each other: n = pq, d inverts e modulo p-1 and q-1, and
// the CRT values are the ones derived from them. The library's own pairwise check also tests
// the primes for primality, which costs milliseconds and tells nothing more here.
bool isConsistent(const EVP_PKEY* privateKey)
{
    const Bignum n = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_N);
    const Bignum e = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_E);
    const Bignum d = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_D);
    const Bignum p = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_FACTOR1);
    const Bignum q = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_FACTOR2);
    const Bignum dp = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_EXPONENT1);
    const Bignum dq = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_EXPONENT2);
    const Bignum qInverse = rsaKeyNumber(privateKey, OSSL_PKEY_PARAM_RSA_COEFFICIENT1);
    std::unique_ptr<BN_CTX, BignumContextFree> context(BN_CTX_new());
    const Bignum product(BN_new()), pMinus1(BN_new()), qMinus1(BN_new()), value(BN_new());
    // A part the key lacks and a failed allocation both count as inconsistent, so verifyKeySet()
    // reports either as KeysDoNotMatch.
    if (!n || !e || !d || !p || !q || !dp || !dq || !qInverse || !context || !product || !pMinus1 ||
        !qMinus1 || !value)
        return false;
    auto equals = [](const Bignum& a, const Bignum& b) { return BN_cmp(a.get(), b.get()) == 0; };
    // (x * y) mod m == 1
    auto inverts = [&](const BIGNUM* x, const BIGNUM* y, const BIGNUM* m) {
        // The scratch number value is shared by both lambdas and means something only after the
        // call succeeds, hence the result test first.
        return BN_mod_mul(value.get(), x, y, m, context.get()) == 1 && BN_is_one(value.get());
    };
    // x mod m == expected
    auto reduces = [&](const Bignum& x, const Bignum& m, const Bignum& expected) {
        return BN_nnmod(value.get(), x.get(), m.get(), context.get()) == 1 &&
               equals(value, expected);
    };
    // The order matters: p-1 and q-1 are computed and found non-zero before they serve as moduli.
    // With p = 11, q = 5, e = 3, d = 7: n is 55, 21 leaves 1 modulo both 10 and 4, dp is 7, dq is
    // 3, and qInverse is 9, since 45 mod 11 is 1.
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
    const RsaKey privateKey = rsaPrivateKeyFromText(values.privateKey, Base64Reading::Canonical);
    if (!privateKey)
        return KeySetCheck::PrivateKeyMalformed;

    const RsaKey publicKey = rsaPublicKeyFromText(values.publicKey, Base64Reading::Canonical);
    if (!publicKey)
        return KeySetCheck::PublicKeyMalformed;

    // The private key skips the exponent's range; the public key is tested for it, and the two
    // exponents must be equal further down.
    if (jdkRsaKeyVerdict(privateKey.get(), false) != JdkRsaKeyVerdict::Accepted ||
        jdkRsaKeyVerdict(publicKey.get()) != JdkRsaKeyVerdict::Accepted)
        return KeySetCheck::PoolRejectsKey;

    const std::optional<QByteArray> cipher =
        base64Bytes(values.encryptedPassword, Base64Reading::Canonical);
    // An RSA block is as long as the modulus in bytes: 256 for a 2048-bit key.
    if (!cipher || cipher->size() != EVP_PKEY_get_size(publicKey.get()))
        return KeySetCheck::CipherMalformed;

    const std::optional<QByteArray> plain = openWithPublicKey(publicKey.get(), *cipher);
    if (!plain)
        return KeySetCheck::CipherDoesNotDecrypt;
    if (*plain != password.toUtf8())
        return KeySetCheck::PasswordDiffers;

    // The same modulus and exponent, and private parts that really work with them.
    if (EVP_PKEY_eq(privateKey.get(), publicKey.get()) != 1 || !isConsistent(privateKey.get()))
        return KeySetCheck::KeysDoNotMatch;
    return KeySetCheck::Verified;
}
