#pragma once

#include <QString>

// A new password encrypted with a private key already in use, as the pool's
// ConfigTools.encrypt(key, text) does it, with the public key that opens it.
struct PasswordEncryption
{
    enum class Outcome
    {
        Encrypted,
        PrivateKeyMalformed, // not Base64 of a PKCS#8 RSA private key
        KeyRejected,         // a key the JDK refuses; detail says why
        PasswordTooLong,     // over the key's block less 11 bytes of padding
        NotVerified,         // made, but did not check out: nothing is shown
    };
    Outcome outcome = Outcome::NotVerified;
    QString encryptedPassword;
    QString publicKey;
    int keyBits = 0;
    int limitBytes = 0; // the longest password the key takes, in UTF-8 bytes
    QString detail;
};

// RSA with the private key, PKCS#1 v1.5 block type 1, Base64 as the key tool prints it. That
// padding has no random part, so the result is byte for byte what the pool's own encryption
// makes. Blanks and line breaks in the pasted key are ignored. The result is decrypted with
// the public key and checked against the password before it is given out.
PasswordEncryption encryptWithPrivateKey(const QString& privateKey, const QString& password);

// The message for the outcome.
QString encryptionStatusText(const PasswordEncryption& result);
