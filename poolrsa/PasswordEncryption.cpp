/*
 * Encrypts a password with a pasted private key and words the outcome for the user. The steps run
 * from the key text through the key rules and the length limit to the sealing, and each failure
 * returns early with the fields its message needs. The result starts out as NotVerified, so a
 * failed sealing or a failed check returns without setting an outcome.
 */
#include "PasswordEncryption.h"

#include "KeySetVerification.h"
#include "PoolCipher.h"
#include "RsaKeyText.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <memory>
#include <optional>

namespace {

QString withoutBlanks(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        // isSpace also takes in tabs, line breaks and the no-break space, so a key wrapped over
        // several lines still reads.
        if (!c.isSpace())
            kept += c;
    }
    return kept;
}

} // namespace

PasswordEncryption encryptWithPrivateKey(const QString& privateKey, const QString& password)
{
    using Outcome = PasswordEncryption::Outcome;
    PasswordEncryption result;
    const QString keyText = withoutBlanks(privateKey);
    const RsaKey key = rsaPrivateKeyFromText(keyText, Base64Reading::AsThePool);
    if (!key) {
        result.outcome = Outcome::PrivateKeyMalformed;
        return result;
    }
    // Set before the key rules are applied, so that a rejected key still reports its size.
    result.keyBits = rsaKeyBits(key.get());
    if (const std::optional<QString> reason = jdkRejectsRsaKey(key.get())) {
        result.outcome = Outcome::KeyRejected;
        result.detail = *reason;
        return result;
    }
    // A 2048-bit key has a block of 256 bytes, which leaves 245 for the password; at three UTF-8
    // bytes for a common Chinese character, 81 of them fit.
    result.limitBytes = EVP_PKEY_get_size(key.get()) - RSA_PKCS1_PADDING_SIZE;
    const QByteArray plain = password.toUtf8();
    if (plain.size() > result.limitBytes) {
        result.outcome = Outcome::PasswordTooLong;
        return result;
    }

    const std::optional<QByteArray> cipher = sealWithPrivateKey(key.get(), plain);
    const QString publicKey = rsaPublicKeyText(key.get());
    const QString encrypted = cipher ? QString::fromLatin1(cipher->toBase64()) : QString();
    // Shown only once it opens to the password with the public key, and the keys match.
    if (!cipher ||
        verifyKeySet(KeySet{keyText, publicKey, encrypted}, password) != KeySetCheck::Verified)
        return result;
    result.outcome = Outcome::Encrypted;
    result.encryptedPassword = encrypted;
    result.publicKey = publicKey;
    return result;
}

QString encryptionStatusText(const PasswordEncryption& result)
{
    using Outcome = PasswordEncryption::Outcome;
    switch (result.outcome) {
    case Outcome::Encrypted:
        return QStringLiteral("完成，已用公钥解密校验一致");
    case Outcome::PrivateKeyMalformed:
        return QStringLiteral("失败：已有私钥不是有效的 Base64 编码 PKCS#8 RSA 私钥");
    case Outcome::KeyRejected:
        return QStringLiteral("失败：Java 不接受这把私钥：") + result.detail;
    case Outcome::PasswordTooLong:
        return QStringLiteral("失败：密码超过 %1 字节（UTF-8），%2 位的密钥无法加密，请缩短密码")
            .arg(result.limitBytes)
            .arg(result.keyBits);
    case Outcome::NotVerified:
        return QStringLiteral("校验失败：加密结果无法用公钥还原为新密码，未给出结果");
    }
    return {};
}
