/*
 * Turns Base64 text into OpenSSL keys and back, and puts the JDK's refusal of a key into words.
 * Both readers decode the text, parse the DER and then insist on an RSA key with no bytes left
 * over; a failure at any of these steps gives a null key. The JDK's limits are no part of reading,
 * so a caller has to ask for that verdict separately.
 */
#include "RsaKeyText.h"

#include "AsciiText.h"
#include "JdkRsaKeyRules.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

struct Pkcs8Free
{
    void operator()(PKCS8_PRIV_KEY_INFO* info) const { PKCS8_PRIV_KEY_INFO_free(info); }
};

bool isRsa(const RsaKey& key)
{
    // RSA-PSS keys have an id of their own and are refused here.
    return key && EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
}

// DER must be consumed whole: trailing bytes would be data the pool never looks at.
bool consumedWhole(const unsigned char* cursor, const QByteArray& der)
{
    return cursor == reinterpret_cast<const unsigned char*>(der.constData()) + der.size();
}

} // namespace

void RsaKeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

std::optional<QByteArray> base64Bytes(const QString& text, Base64Reading reading)
{
    if (text.isEmpty() || text.size() % 4 != 0 || !isAscii(text))
        return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(ascii, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    // "QQ==" and "QR==" both decode to the single byte 'A', since the last four bits of the second
    // character are dropped. Encoding again gives "QQ==", so the canonical reading refuses "QR==".
    if (reading == Base64Reading::Canonical && decoded.decoded.toBase64() != ascii)
        return std::nullopt;
    return decoded.decoded;
}

RsaKey rsaPublicKeyFromText(const QString& text, Base64Reading reading)
{
    const std::optional<QByteArray> der = base64Bytes(text, reading);
    if (!der)
        return nullptr;
    const auto* cursor = reinterpret_cast<const unsigned char*>(der->constData());
    // d2i_PUBKEY moves the cursor past the bytes it parsed, and consumedWhole compares that
    // position with the end of the data.
    RsaKey key(d2i_PUBKEY(nullptr, &cursor, long(der->size())));
    if (!isRsa(key) || !consumedWhole(cursor, *der))
        return nullptr;
    return key;
}

RsaKey rsaPrivateKeyFromText(const QString& text, Base64Reading reading)
{
    const std::optional<QByteArray> der = base64Bytes(text, reading);
    if (!der)
        return nullptr;
    const auto* cursor = reinterpret_cast<const unsigned char*>(der->constData());
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, Pkcs8Free> info(
        d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, long(der->size())));
    if (!info || !consumedWhole(cursor, *der))
        return nullptr;
    RsaKey key(EVP_PKCS82PKEY(info.get()));
    // The move has to be spelled out: a conditional expression would otherwise try to copy the
    // unique_ptr, which does not compile.
    return isRsa(key) ? std::move(key) : nullptr;
}

QString rsaPublicKeyText(const EVP_PKEY* key)
{
    // Starting from null makes i2d_PUBKEY allocate the buffer, which is then ours to release with
    // OPENSSL_free once its bytes are copied.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

int rsaKeyBits(const EVP_PKEY* key)
{
    return EVP_PKEY_get_bits(key);
}

std::optional<QString> jdkRejectsRsaKey(const EVP_PKEY* key)
{
    switch (jdkRsaKeyVerdict(key)) {
    case JdkRsaKeyVerdict::Accepted:
        return std::nullopt;
    case JdkRsaKeyVerdict::Unreadable:
        return QStringLiteral("读不出密钥的模数和指数");
    case JdkRsaKeyVerdict::ModulusTooShort:
        return QStringLiteral("密钥只有 %1 位，Java 要求至少 %2 位")
            .arg(rsaKeyBits(key))
            .arg(JdkMinimumModulusBits);
    case JdkRsaKeyVerdict::ModulusTooLong:
        return QStringLiteral("密钥有 %1 位，Java 最多接受 %2 位")
            .arg(rsaKeyBits(key))
            .arg(JdkMaximumModulusBits);
    case JdkRsaKeyVerdict::ExponentTooLong:
        return QStringLiteral("超过 %1 位的密钥，Java 要求公开指数不超过 %2 位")
            .arg(JdkRestrictedExponentAboveModulusBits)
            .arg(JdkMaximumRestrictedExponentBits);
    case JdkRsaKeyVerdict::ExponentTooSmall:
        return QStringLiteral("公开指数小于 3，Java 不接受");
    case JdkRsaKeyVerdict::ExponentNotBelowModulus:
        return QStringLiteral("公开指数不小于模数，Java 不接受");
    }
    // Reached for a verdict that matches none of the cases above.
    return QStringLiteral("读不出密钥的模数和指数");
}
