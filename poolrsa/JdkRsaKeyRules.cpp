#include "JdkRsaKeyRules.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>

namespace {

struct BignumFree
{
    void operator()(BIGNUM* number) const { BN_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

Bignum keyNumber(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    EVP_PKEY_get_bn_param(key, name, &number);
    return Bignum(number);
}

} // namespace

JdkRsaKeyVerdict jdkRsaKeyVerdict(const EVP_PKEY* key, bool publicHalfUsed)
{
    const Bignum n = key ? keyNumber(key, OSSL_PKEY_PARAM_RSA_N) : nullptr;
    const Bignum e = key ? keyNumber(key, OSSL_PKEY_PARAM_RSA_E) : nullptr;
    if (!n || !e)
        return JdkRsaKeyVerdict::Unreadable;
    const int modulusBits = (BN_num_bits(n.get()) + 7) & ~7;
    if (modulusBits < JdkMinimumModulusBits)
        return JdkRsaKeyVerdict::ModulusTooShort;
    if (modulusBits > JdkMaximumModulusBits)
        return JdkRsaKeyVerdict::ModulusTooLong;
    if (modulusBits > JdkRestrictedExponentAboveModulusBits &&
        BN_num_bits(e.get()) > JdkMaximumRestrictedExponentBits)
        return JdkRsaKeyVerdict::ExponentTooLong;
    if (publicHalfUsed) {
        if (BN_num_bits(e.get()) < 2 || (BN_num_bits(e.get()) == 2 && !BN_is_odd(e.get())))
            return JdkRsaKeyVerdict::ExponentTooSmall;
        if (BN_cmp(e.get(), n.get()) >= 0)
            return JdkRsaKeyVerdict::ExponentNotBelowModulus;
    }
    return JdkRsaKeyVerdict::Accepted;
}
