#pragma once

typedef struct evp_pkey_st EVP_PKEY;

// What the JDK's RSA key factory (sun.security.rsa.RSAKeyFactory, RSAPublicKeyImpl), which
// the pool's decryption goes through, says of a key. Anything but Accepted names the first
// rule it breaks.
enum class JdkRsaKeyVerdict
{
    Accepted,
    Unreadable,              // no RSA modulus and exponent to be read
    ModulusTooShort,         // under 512 bits
    ModulusTooLong,          // over 16,384 bits
    ExponentTooLong,         // over 64 bits, with a modulus over 3,072 bits
    ExponentTooSmall,        // public exponent under 3
    ExponentNotBelowModulus, // public exponent not below the modulus
};

// The JDK counts the modulus in whole bytes (a 505-bit modulus passes as 512 bits).
inline constexpr int JdkMinimumModulusBits = 512;
inline constexpr int JdkMaximumModulusBits = 16384;
inline constexpr int JdkRestrictedExponentAboveModulusBits = 3072;
inline constexpr int JdkMaximumRestrictedExponentBits = 64;

// The length rules hold for public and private keys alike; the exponent's range is checked
// where the key's public half is what the pool will use (publicHalfUsed).
JdkRsaKeyVerdict jdkRsaKeyVerdict(const EVP_PKEY* key, bool publicHalfUsed = true);
