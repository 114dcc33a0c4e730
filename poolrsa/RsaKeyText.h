#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// RSA keys as the pool's key tool prints them: Base64 of DER, X.509 SubjectPublicKeyInfo for
// the public key and PKCS#8 for the private key. The one place such text is read.
struct RsaKeyFree
{
    void operator()(EVP_PKEY* key) const;
};
using RsaKey = std::unique_ptr<EVP_PKEY, RsaKeyFree>;

// How strictly Base64 text is read.
enum class Base64Reading
{
    // Exactly as Base64 is written: decoding and encoding again gives back the very same text.
    // For what the key tool printed, so that a value that shows one thing and copies another
    // never passes.
    Canonical,
    // As the pool decodes it: the alphabet and '=' padding only, a length that is a multiple
    // of four. For the texts the pool will be given.
    AsThePool,
};

// The bytes of Base64 text, read so. Nothing for anything else, empty text included.
std::optional<QByteArray> base64Bytes(const QString& text, Base64Reading reading);

// The key in the text, when it is Base64 (read so) of such DER, consumed whole, of an RSA key.
RsaKey rsaPublicKeyFromText(const QString& text, Base64Reading reading);
RsaKey rsaPrivateKeyFromText(const QString& text, Base64Reading reading);

// The public key's text, as the key tool prints it.
QString rsaPublicKeyText(const EVP_PKEY* key);

// Why the JDK's RSA key factory refuses the key whose public half the pool will use, in
// words for the user, or nothing when it takes it (the rules: JdkRsaKeyRules.h).
std::optional<QString> jdkRejectsRsaKey(const EVP_PKEY* key);

// The key's modulus in bits.
int rsaKeyBits(const EVP_PKEY* key);
