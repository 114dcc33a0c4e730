#pragma once

#include <QString>

// The three values one run of the key tool printed, as text.
struct KeySet
{
    QString privateKey;
    QString publicKey;
    QString encryptedPassword;
};

// The outcome of checking a key set against the password it was made for. Anything but
// Verified names the first check that failed.
enum class KeySetCheck
{
    Verified,
    PrivateKeyMalformed,  // not strict Base64 of a DER PKCS#8 RSA private key
    PublicKeyMalformed,   // not strict Base64 of a DER X.509 SubjectPublicKeyInfo RSA key
    PoolRejectsKey,       // a key the JDK's RSA, and so the pool, refuses (size or exponent)
    CipherMalformed,      // not strict Base64, or not one block of the key's size
    CipherDoesNotDecrypt, // the public key does not open it (PKCS#1 v1.5, type 1)
    PasswordDiffers,      // it opens, but to something other than the typed password
    KeysDoNotMatch,       // the private key is not the public key's partner
};

// Checks the set the way the pool will use it: the pool decrypts the password with the public
// key, so that must give back exactly the UTF-8 bytes of the typed password; and the private
// key must belong to the public key, or whoever keeps it keeps the wrong one.
//
// Both keys must also pass the JDK's own RSA key rules, which the pool meets when it loads
// them: a modulus of 512 to 16,384 bits (counted in whole bytes), a public exponent of at
// least 3 and below the modulus, and no more than 64 bits of exponent above 3,072 bits of
// modulus. OpenSSL alone would accept a smaller key or an exponent of 1.
//
// Values must be canonical Base64 (no spaces, line breaks or other characters), so a value
// that shows one thing and copies another never passes.
KeySetCheck verifyKeySet(const KeySet& values, const QString& password);
