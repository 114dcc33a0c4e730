#pragma once

#include <memory>

typedef struct bignum_st BIGNUM;
typedef struct evp_pkey_st EVP_PKEY;

// A number of OpenSSL's, cleared when it is freed: a private key's parts pass through it.
struct BignumFree
{
    void operator()(BIGNUM* number) const;
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

// One of the key's numbers by its parameter name (OSSL_PKEY_PARAM_RSA_N and the like); null
// without a key, or when the key has no such number.
Bignum rsaKeyNumber(const EVP_PKEY* key, const char* name);
