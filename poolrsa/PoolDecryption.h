#pragma once

#include <QByteArray>
#include <QString>

// What the pool's decryption makes of an encrypted password and the key it is given.
struct PoolDecryption
{
    enum class Outcome
    {
        Decrypted,
        KeyIsPrivate,      // the private key where the public key belongs
        KeyMalformed,      // not Base64 of an X.509 RSA public key
        KeyRejected,       // a key the JDK refuses; detail says why
        CipherMalformed,   // not Base64, or longer than the key's block
        CipherDoesNotOpen, // the key does not open it (PKCS#1 v1.5, block type 1)
    };
    Outcome outcome = Outcome::CipherDoesNotOpen;
    QByteArray plain; // the password's bytes, when Decrypted
    QString detail;
};

// Decrypts as the pool's ConfigTools.decrypt does: RSA with the public key, PKCS#1 v1.5 block
// type 1, under the JDK's rules for the key.
PoolDecryption decryptAsThePool(const QString& publicKey, const QString& encryptedPassword);
