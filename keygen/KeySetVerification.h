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
    CipherMalformed,      // not strict Base64, or not one block of the key's size
    CipherDoesNotDecrypt, // the public key does not open it (PKCS#1 v1.5, type 1)
    PasswordDiffers,      // it opens, but to something other than the typed password
    KeysDoNotMatch,       // the private key is not the public key's partner
};

// Checks the set the way the pool will use it: the pool decrypts the password with the public
// key, so that must give back exactly the UTF-8 bytes of the typed password; and the private
// key must belong to the public key, or whoever keeps it keeps the wrong one.
//
// Values must be canonical Base64 (no spaces, line breaks or other characters), so a value
// that shows one thing and copies another never passes.
KeySetCheck verifyKeySet(const KeySet& values, const QString& password);
