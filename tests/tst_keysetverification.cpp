#include "ExtractValues.h"
#include "KeySetVerification.h"

#include <QFile>
#include <QTest>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/x509.h>

Q_DECLARE_METATYPE(KeySet)
Q_DECLARE_METATYPE(KeySetCheck)

// Checks against sets recorded once from the JDK's own RSA (tests/fixtures/MakeKeySet.java):
// two 512-bit sets for one password, as the key tool makes them, one for a non-ASCII
// password, and one with an 8192-bit key whose values are far longer than any line buffer.
class TestKeySetVerification : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
};

namespace {

KeySet recorded(const char* name)
{
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", name);
    const ExtractedValues values = ExtractValues(QString::fromUtf8(file.readAll()));
    return {values.privateKey.value(), values.publicKey.value(), values.password.value()};
}

// The value's bytes changed and encoded again: still canonical Base64.
QString withByteFlipped(const QString& base64, qsizetype at)
{
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    bytes[at] = char(bytes[at] ^ 0x01);
    return QString::fromLatin1(bytes.toBase64());
}

// The private key made again with one CRT value (dp, dq or qInv) off by one, everything
// else as it was: it still looks like the public key's partner, yet signs and decrypts wrongly.
QString withCrtValueAltered(const QString& privateKey, const char* name)
{
    const QByteArray der = QByteArray::fromBase64(privateKey.toLatin1());
    const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &cursor, long(der.size()));
    OSSL_PARAM* parts = nullptr;
    BIGNUM* value = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* altered = nullptr;
    OSSL_PARAM* part = nullptr;
    if (!key || EVP_PKEY_todata(key, EVP_PKEY_KEYPAIR, &parts) != 1 ||
        !(part = OSSL_PARAM_locate(parts, name)) || OSSL_PARAM_get_BN(part, &value) != 1 ||
        BN_sub_word(value, 1) != 1 || OSSL_PARAM_set_BN(part, value) != 1 || !context ||
        EVP_PKEY_fromdata_init(context) != 1 ||
        EVP_PKEY_fromdata(context, &altered, EVP_PKEY_KEYPAIR, parts) != 1)
        qFatal("cannot alter %s", name);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(altered);
    unsigned char* out = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
    const QString text = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(out), qMax(length, 0)).toBase64());
    OPENSSL_free(out);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(altered);
    EVP_PKEY_CTX_free(context);
    BN_free(value);
    OSSL_PARAM_free(parts);
    EVP_PKEY_free(key);
    return text;
}

QString withBytesAppended(const QString& base64)
{
    return QString::fromLatin1((QByteArray::fromBase64(base64.toLatin1()) + "\x05\x00").toBase64());
}

} // namespace

void TestKeySetVerification::checks_data()
{
    QTest::addColumn<KeySet>("values");
    QTest::addColumn<QString>("password");
    QTest::addColumn<KeySetCheck>("expected");

    const KeySet a = recorded("keyset-512-a.txt");
    const KeySet b = recorded("keyset-512-b.txt");
    const QString password = QStringLiteral("s3cret!");
    auto with = [](KeySet set, QString KeySet::*value, const QString& text) {
        set.*value = text;
        return set;
    };

    QTest::newRow("good set") << a << password << KeySetCheck::Verified;
    QTest::newRow("non-ASCII password, compared as UTF-8")
        << recorded("keyset-512-nonascii.txt") << QString::fromUtf8("密码ü")
        << KeySetCheck::Verified;
    QTest::newRow("8192-bit key, lines over 4,096 characters")
        << recorded("keyset-8192.txt") << QStringLiteral("long key") << KeySetCheck::Verified;

    QTest::newRow("another password typed")
        << a << QStringLiteral("s3cret") << KeySetCheck::PasswordDiffers;
    QTest::newRow("tampered cipher")
        << with(a, &KeySet::encryptedPassword, withByteFlipped(a.encryptedPassword, 20)) << password
        << KeySetCheck::CipherDoesNotDecrypt;
    QTest::newRow("cipher of another pair")
        << with(a, &KeySet::encryptedPassword, b.encryptedPassword) << password
        << KeySetCheck::CipherDoesNotDecrypt;
    QTest::newRow("private key of another pair")
        << with(a, &KeySet::privateKey, b.privateKey) << password << KeySetCheck::KeysDoNotMatch;
    QTest::newRow("private key's secret part altered")
        << with(a, &KeySet::privateKey, withByteFlipped(a.privateKey, a.privateKey.size() / 2))
        << password << KeySetCheck::KeysDoNotMatch;
    for (const char* crtValue : {OSSL_PKEY_PARAM_RSA_EXPONENT1, OSSL_PKEY_PARAM_RSA_EXPONENT2,
                                 OSSL_PKEY_PARAM_RSA_COEFFICIENT1}) {
        QTest::addRow("private key's %s alone is wrong", crtValue)
            << with(a, &KeySet::privateKey, withCrtValueAltered(a.privateKey, crtValue)) << password
            << KeySetCheck::KeysDoNotMatch;
    }

    QTest::newRow("zero-width space in the public key")
        << with(a, &KeySet::publicKey, a.publicKey.left(10) + QChar(0x200b) + a.publicKey.mid(10))
        << password << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("bidi override in the private key")
        << with(a, &KeySet::privateKey, QChar(0x202e) + a.privateKey) << password
        << KeySetCheck::PrivateKeyMalformed;
    QTest::newRow("NUL inside the private key")
        << with(a, &KeySet::privateKey, a.privateKey.left(8) + QChar(0) + a.privateKey.mid(8))
        << password << KeySetCheck::PrivateKeyMalformed;
    QTest::newRow("escape character before the cipher")
        << with(a, &KeySet::encryptedPassword, QChar(0x1b) + a.encryptedPassword) << password
        << KeySetCheck::CipherMalformed;
    QTest::newRow("trailing space after the cipher")
        << with(a, &KeySet::encryptedPassword, a.encryptedPassword + QLatin1Char(' ')) << password
        << KeySetCheck::CipherMalformed;
    QTest::newRow("padding left off the public key")
        << with(a, &KeySet::publicKey, a.publicKey.chopped(2)) << password
        << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("public key with bytes after its DER")
        << with(a, &KeySet::publicKey, withBytesAppended(a.publicKey)) << password
        << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("public key given as the private key")
        << with(a, &KeySet::privateKey, a.publicKey) << password
        << KeySetCheck::PrivateKeyMalformed;
    QTest::newRow("cipher cut short")
        << with(a, &KeySet::encryptedPassword,
                QString::fromLatin1(
                    QByteArray::fromBase64(a.encryptedPassword.toLatin1()).chopped(1).toBase64()))
        << password << KeySetCheck::CipherMalformed;
    QTest::newRow("empty values") << KeySet{} << password << KeySetCheck::PrivateKeyMalformed;
}

void TestKeySetVerification::checks()
{
    QFETCH(KeySet, values);
    QFETCH(QString, password);
    QFETCH(KeySetCheck, expected);
    QCOMPARE(verifyKeySet(values, password), expected);
}

QTEST_APPLESS_MAIN(TestKeySetVerification)
#include "tst_keysetverification.moc"
