/*
 * Fetches one number of a key as an owned copy; the pointer starts null to signal a missing one.
 */
#include "RsaKeyNumber.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

void BignumFree::operator()(BIGNUM* number) const
{
    BN_clear_free(number);
}

Bignum rsaKeyNumber(const EVP_PKEY* key, const char* name)
{
    BIGNUM* number = nullptr;
    if (key)
        EVP_PKEY_get_bn_param(key, name, &number);
    return Bignum(number);
}
