/*
 * Reads the modulus and exponent out of an OpenSSL key and holds them against the JDK's limits,
 * lengths first.
 */
#include "JdkRsaKeyRules.h"

#include "RsaKeyNumber.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

JdkRsaKeyVerdict jdkRsaKeyVerdict(const EVP_PKEY* key, bool publicHalfUsed)
{
    const Bignum n = rsaKeyNumber(key, OSSL_PKEY_PARAM_RSA_N);
    const Bignum e = rsaKeyNumber(key, OSSL_PKEY_PARAM_RSA_E);
    if (!n || !e)
        return JdkRsaKeyVerdict::Unreadable;
    // Rounds up to whole bytes: 505 bits become 512 and pass, 504 stay 504 and fail.
    const int modulusBits = (BN_num_bits(n.get()) + 7) & ~7;
    if (modulusBits < JdkMinimumModulusBits)
        return JdkRsaKeyVerdict::ModulusTooShort;
    if (modulusBits > JdkMaximumModulusBits)
        return JdkRsaKeyVerdict::ModulusTooLong;
    if (modulusBits > JdkRestrictedExponentAboveModulusBits &&
        BN_num_bits(e.get()) > JdkMaximumRestrictedExponentBits)
        return JdkRsaKeyVerdict::ExponentTooLong;
    if (publicHalfUsed) {
        // 0 and 1 have under two bits; of the two-bit numbers, 2 is even and stopped, 3 passes.
        if (BN_num_bits(e.get()) < 2 || (BN_num_bits(e.get()) == 2 && !BN_is_odd(e.get())))
            return JdkRsaKeyVerdict::ExponentTooSmall;
        if (BN_cmp(e.get(), n.get()) >= 0)
            return JdkRsaKeyVerdict::ExponentNotBelowModulus;
    }
    return JdkRsaKeyVerdict::Accepted;
}
