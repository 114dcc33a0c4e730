/*
 * Runs one data-driven test that feeds sets of Base64 key texts and a typed password to
 * verifyKeySet and compares the returned KeySetCheck. The rows start from recorded fixtures or
 * from sets forged with OpenSSL big-number arithmetic, and many then have a single value replaced.
 * The helpers pass numbers to keyFrom, encode the resulting key as DER, then as Base64, so that a
 * forged set has the same shape as a recorded one. Where a set has several faults, the expected
 * result also pins which one is reported first.
 */
#include "AlteredPrivateKey.h"
#include "ExtractValues.h"
#include "KeySetVerification.h"
#include "RsaKeyText.h"

#include <QFile>
#include <QTest>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/params.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

// Qt Test keeps the row values as QVariant-style data, so both types need a metatype before
// addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(KeySet)
Q_DECLARE_METATYPE(KeySetCheck)

// Checks against sets recorded once from the JDK's own RSA (tests/fixtures/MakeKeySet.java):
// two 512-bit sets for one password, as the key tool makes them, one for a non-ASCII
// password, and one with an 8192-bit key whose values are far longer than any line buffer.
// Sets at and past the JDK's key limits are forged here with OpenSSL, which makes keys the
// JDK would refuse.
class TestKeySetVerification : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by the _data suffix: this one fills the table first, then
    // checks() runs once for each row.
    void checks_data();
    void checks();
};

namespace {

// The braces fill KeySet by position: private key, public key, encrypted password. forgedSet
// returns the same order, so reordering the struct's members would break both.
KeySet recorded(const char* name)
{
    // KESTRUNE_FIXTURES has to expand to a string literal, because it is joined to the slash at
    // compile time.
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/") + QLatin1String(name));
    // qFatal ends the whole run, so a missing fixture cannot pass for a failed check.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", name);
    const ExtractedValues values = ExtractValues(QString::fromUtf8(file.readAll()));
    return {values.privateKey.value(), values.publicKey.value(), values.password.value()};
}

// The value's bytes changed and encoded again: still canonical Base64.
QString withByteFlipped(const QString& base64, qsizetype at)
{
    // The index counts decoded bytes, not Base64 characters, and must lie inside them. The length
    // stays the same, so only the content can be at fault.
    QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    bytes[at] = char(bytes[at] ^ 0x01);
    return QString::fromLatin1(bytes.toBase64());
}

// The same bytes in Base64 that is not canonical: one of the bits that the padding leaves over
// set. Decoders take it; it is not what the key tool printed.
QString withPaddingBitSet(const QString& base64)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    QString text = base64;
    // Without padding indexOf gives -1 and this becomes -2, which the next test catches.
    const qsizetype last = text.indexOf(QLatin1Char('=')) - 1;
    if (last < 0)
        qFatal("no padding in %s", qPrintable(base64));
    // The lowest of the character's six bits is spare with one or two padding signs. For example,
    // bytes 05 00 encode as "BQA="; A (0) becomes B (1), and "BQB=" still decodes to 05 00.
    text[last] = alphabet.at(alphabet.indexOf(text[last]) ^ 1);
    if (QByteArray::fromBase64(text.toLatin1()) != QByteArray::fromBase64(base64.toLatin1()))
        qFatal("padding bit changed the bytes");
    return text;
}

// The addition is made to the decoded form and encoded afresh, so the Base64 stays canonical. The
// original DER is still complete at the front, and a parser that stops at its end would not notice
// the rest.
QString withBytesAppended(const QString& base64)
{
    return QString::fromLatin1((QByteArray::fromBase64(base64.toLatin1()) + "\x05\x00").toBase64());
}

// OpenSSL's types are opaque and have their own release functions, so unique_ptr needs these
// deleters in place of plain delete.
struct BnFree
{
    void operator()(BIGNUM* n) const { BN_free(n); }
};
struct PkeyFree
{
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Takes one machine word at most; longer exponents come from powerOfTwoPlusOne, whose result is
// bits + 1 bits long: 64 gives a 65-bit number.
Bn number(BN_ULONG word)
{
    Bn n(BN_new());
    BN_set_word(n.get(), word);
    return n;
}

// 2^bits + 1
Bn powerOfTwoPlusOne(int bits)
{
    Bn n(BN_new());
    BN_set_bit(n.get(), bits);
    BN_add_word(n.get(), 1);
    return n;
}

// Builds a public key when d is null, otherwise a key pair, in which case crt must point to five
// numbers in the order p, q, d mod (p-1), d mod (q-1), inverse of q mod p. The caller keeps
// ownership of the numbers, which must live until the parameters are built; the returned Pkey owns
// the key.
Pkey keyFrom(const BIGNUM* n, const BIGNUM* e, const BIGNUM* d = nullptr,
             const BIGNUM* const* crt = nullptr)
{
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n);
    OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e);
    if (d) {
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_D, d);
        // Matched by index with crt, so the two orders must change together.
        const char* names[] = {OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2,
                               OSSL_PKEY_PARAM_RSA_EXPONENT1, OSSL_PKEY_PARAM_RSA_EXPONENT2,
                               OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
        for (int i = 0; i < 5; ++i)
            OSSL_PARAM_BLD_push_BN(build, names[i], crt[i]);
    }
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(build);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata_init(context) <= 0 ||
        EVP_PKEY_fromdata(context, &key, d ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params) <= 0)
        qFatal("cannot build a forged key");
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    return Pkey(key);
}

QString base64(const QByteArray& der)
{
    return QString::fromLatin1(der.toBase64());
}

// Given a null pointer, i2d_PUBKEY allocates the buffer itself. QByteArray copies it, so it can be
// freed before encoding.
QString publicKeyText(const Pkey& key)
{
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(key.get(), &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return base64(bytes);
}

// Goes through PKCS8_PRIV_KEY_INFO to get an unencrypted PKCS#8 structure instead of the bare RSA
// one.
QString privateKeyText(const Pkey& key)
{
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key.get());
    unsigned char* der = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    PKCS8_PRIV_KEY_INFO_free(info);
    return base64(bytes);
}

// A whole, consistent set with a modulus of exactly `bits` bits and public exponent `e` (plus
// a multiple of lambda(n) that makes it liftBits bits longer than n, which leaves the key
// working), its password encrypted the way the key tool does: PKCS#1 v1.5 type 1 with the
// private key.
KeySet forgedSet(int bits, const BIGNUM* e, const QString& password, int liftBits = 0)
{
    BN_CTX* context = BN_CTX_new();
    Bn p(BN_new()), q(BN_new()), n(BN_new()), p1(BN_new()), q1(BN_new()), lambda(BN_new()),
        gcd(BN_new()), d(BN_new()), dp(BN_new()), dq(BN_new()), qInverse(BN_new()),
        publicExponent(BN_dup(e));
    // Draws primes until they differ, n has exactly the wanted length and e has an inverse modulo
    // lambda, which becomes d. With e = 3, a prime one above a multiple of 3 has no such inverse
    // and causes another draw.
    for (;;) {
        BN_generate_prime_ex(p.get(), bits - bits / 2, 0, nullptr, nullptr, nullptr);
        BN_generate_prime_ex(q.get(), bits / 2, 0, nullptr, nullptr, nullptr);
        BN_mul(n.get(), p.get(), q.get(), context);
        BN_sub(p1.get(), p.get(), BN_value_one());
        BN_sub(q1.get(), q.get(), BN_value_one());
        BN_gcd(gcd.get(), p1.get(), q1.get(), context);
        BN_mul(lambda.get(), p1.get(), q1.get(), context);
        BN_div(lambda.get(), nullptr, lambda.get(), gcd.get(), context);
        if (BN_cmp(p.get(), q.get()) != 0 && BN_num_bits(n.get()) == bits &&
            BN_mod_inverse(d.get(), e, lambda.get(), context))
            break;
    }
    if (liftBits > 0) {
        // e + k * lambda with k = (n / lambda + 1) * 2^liftBits: e then has liftBits bits
        // more than n whatever lambda is (it is n over a gcd that varies from key to key).
        Bn k(BN_new()), lift(BN_new());
        // With p = 5 and q = 7, n is 35 and lambda 12: 35 / 12 + 1 = 3, and 3 * 12 = 36 is just
        // above n. A lift of 8 gives 36 * 256 = 9216, so e = 5 becomes 9221, which is still 5
        // modulo 12 and fits the same d.
        BN_div(k.get(), nullptr, n.get(), lambda.get(), context);
        BN_add_word(k.get(), 1);
        BN_lshift(k.get(), k.get(), liftBits);
        BN_mul(lift.get(), k.get(), lambda.get(), context);
        BN_add(publicExponent.get(), e, lift.get());
    }
    // The CRT values depend on d and the primes alone, so lifting the exponent leaves them valid.
    BN_mod(dp.get(), d.get(), p1.get(), context);
    BN_mod(dq.get(), d.get(), q1.get(), context);
    BN_mod_inverse(qInverse.get(), q.get(), p.get(), context);
    BN_CTX_free(context);

    const BIGNUM* crt[] = {p.get(), q.get(), dp.get(), dq.get(), qInverse.get()};
    const Pkey privateKey = keyFrom(n.get(), publicExponent.get(), d.get(), crt);
    const Pkey publicKey = keyFrom(n.get(), publicExponent.get());

    // The private-key operation on the type-1 padded block, done by hand: OpenSSL refuses some
    // of these keys, as it should.
    const QByteArray plain = password.toUtf8();
    const int size = BN_num_bytes(n.get());
    // Layout is 00 01, a run of FF, 00, then the password. In 64 bytes, "s3cret!" takes 57 to 63,
    // the separator 56 and the FF run 2 to 55. PKCS#1 wants at least eight FF bytes, so a password
    // may have at most size - 11 bytes. The leading zero byte keeps the number below n.
    QByteArray block(size, char(0xff));
    block[0] = 0;
    block[1] = 1;
    block[size - plain.size() - 1] = 0;
    block.replace(size - plain.size(), plain.size(), plain);
    Bn m(BN_bin2bn(reinterpret_cast<const unsigned char*>(block.constData()), size, nullptr));
    Bn c(BN_new());
    BN_CTX* power = BN_CTX_new();
    BN_mod_exp(c.get(), m.get(), d.get(), n.get(), power);
    BN_CTX_free(power);
    QByteArray cipher(size, Qt::Uninitialized);
    // Pads on the left to the full modulus length; BN_bn2bin would drop leading zero bytes and now
    // and then yield a cipher that is too short.
    BN_bn2binpad(c.get(), reinterpret_cast<unsigned char*>(cipher.data()), size);
    return {privateKeyText(privateKey), publicKeyText(publicKey), base64(cipher)};
}

// A public key of `bits` bits with exponent e, made of a random odd number: enough where the
// key's size alone decides.
QString publicKeyOnly(int bits, const BIGNUM* e)
{
    // The forced top bit gives exactly the requested length. No private key goes with this
    // modulus, so it suits only rows that must fail before the keys are compared.
    Bn n(BN_new());
    BN_rand(n.get(), bits, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ODD);
    return publicKeyText(keyFrom(n.get(), e));
}

} // namespace

void TestKeySetVerification::checks_data()
{
    // Names and types must agree with the QFETCH calls in checks(), and each row streams its
    // values in this order.
    QTest::addColumn<KeySet>("values");
    QTest::addColumn<QString>("password");
    QTest::addColumn<KeySetCheck>("expected");

    const KeySet a = recorded("keyset-512-a.txt");
    const KeySet b = recorded("keyset-512-b.txt");
    const QString password = QStringLiteral("s3cret!");
    // Takes the set by value, so each row changes one member of a fresh copy and the recorded sets
    // stay intact.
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

    // The typed text is a prefix of the real password, so a comparison that stopped at the shorter
    // length would wrongly pass.
    QTest::newRow("another password typed")
        << a << QStringLiteral("s3cret") << KeySetCheck::PasswordDiffers;
    QTest::newRow("tampered cipher")
        << with(a, &KeySet::encryptedPassword, withByteFlipped(a.encryptedPassword, 20)) << password
        << KeySetCheck::CipherDoesNotDecrypt;
    // Both sets hold the same password, so only the key pair can make this one fail.
    QTest::newRow("cipher of another pair")
        << with(a, &KeySet::encryptedPassword, b.encryptedPassword) << password
        << KeySetCheck::CipherDoesNotDecrypt;
    QTest::newRow("private key of another pair")
        << with(a, &KeySet::privateKey, b.privateKey) << password << KeySetCheck::KeysDoNotMatch;
    // Half the character count, used as a byte index, lands about two thirds into the DER: 344
    // bytes make 460 characters, so byte 230 changes.
    QTest::newRow("private key's secret part altered")
        << with(a, &KeySet::privateKey, withByteFlipped(a.privateKey, a.privateKey.size() / 2))
        << password << KeySetCheck::KeysDoNotMatch;
    // Each row spoils one CRT value, so comparing only the modulus and exponents of the two keys
    // would not be enough to catch it.
    for (const char* crtValue : {OSSL_PKEY_PARAM_RSA_EXPONENT1, OSSL_PKEY_PARAM_RSA_EXPONENT2,
                                 OSSL_PKEY_PARAM_RSA_COEFFICIENT1}) {
        QTest::addRow("private key's %s alone is wrong", crtValue)
            << with(a, &KeySet::privateKey, withPrivateValueAltered(a.privateKey, crtValue))
            << password << KeySetCheck::KeysDoNotMatch;
    }

    QTest::newRow("zero-width space in the public key")
        << with(a, &KeySet::publicKey, a.publicKey.left(10) + QChar(0x200b) + a.publicKey.mid(10))
        << password << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("bidi override in the private key")
        << with(a, &KeySet::privateKey, QChar(0x202e) + a.privateKey) << password
        << KeySetCheck::PrivateKeyMalformed;
    // QString carries its length, so the NUL and the text after it reach the check; a C string
    // would end after eight characters.
    QTest::newRow("NUL inside the private key")
        << with(a, &KeySet::privateKey, a.privateKey.left(8) + QChar(0) + a.privateKey.mid(8))
        << password << KeySetCheck::PrivateKeyMalformed;
    QTest::newRow("escape character before the cipher")
        << with(a, &KeySet::encryptedPassword, QChar(0x1b) + a.encryptedPassword) << password
        << KeySetCheck::CipherMalformed;
    QTest::newRow("trailing space after the cipher")
        << with(a, &KeySet::encryptedPassword, a.encryptedPassword + QLatin1Char(' ')) << password
        << KeySetCheck::CipherMalformed;
    // A DER length one past a multiple of three, such as 94 bytes, ends in two padding signs,
    // which are what gets cut here.
    QTest::newRow("padding left off the public key")
        << with(a, &KeySet::publicKey, a.publicKey.chopped(2)) << password
        << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("public key with a padding bit set")
        << with(a, &KeySet::publicKey, withPaddingBitSet(a.publicKey)) << password
        << KeySetCheck::PublicKeyMalformed;
    QTest::newRow("cipher with a padding bit set")
        << with(a, &KeySet::encryptedPassword, withPaddingBitSet(a.encryptedPassword)) << password
        << KeySetCheck::CipherMalformed;
    QTest::newRow("public key with bytes after its DER")
        << with(a, &KeySet::publicKey, withBytesAppended(a.publicKey)) << password
        << KeySetCheck::PublicKeyMalformed;
    // Well-formed Base64 and DER, but a public key structure where PKCS#8 is expected.
    QTest::newRow("public key given as the private key")
        << with(a, &KeySet::privateKey, a.publicKey) << password
        << KeySetCheck::PrivateKeyMalformed;
    // Cut after decoding and encoded again, so the text is canonical and only the length, one byte
    // less than the modulus, is wrong.
    QTest::newRow("cipher cut short")
        << with(a, &KeySet::encryptedPassword,
                QString::fromLatin1(
                    QByteArray::fromBase64(a.encryptedPassword.toLatin1()).chopped(1).toBase64()))
        << password << KeySetCheck::CipherMalformed;
    // All three values are empty; the private key is the one reported.
    QTest::newRow("empty values") << KeySet{} << password << KeySetCheck::PrivateKeyMalformed;

    // The JDK's RSA key rules, at and past each limit.
    const Bn f4 = number(RSA_F4);
    QTest::newRow("384-bit key") << forgedSet(384, f4.get(), password) << password
                                 << KeySetCheck::PoolRejectsKey;
    // 504 bits fill exactly 63 bytes, while 505 need 64 and so count as 512; the two rows sit on
    // either side of the limit.
    QTest::newRow("504-bit key") << forgedSet(504, f4.get(), password) << password
                                 << KeySetCheck::PoolRejectsKey;
    QTest::newRow("505-bit key, counted as 512 in whole bytes")
        << forgedSet(505, f4.get(), password) << password << KeySetCheck::Verified;
    // Here d is 1 as well, so the cipher equals the padded block. The set is still consistent,
    // which leaves the exponent as the reason for rejection.
    QTest::newRow("public exponent 1")
        << forgedSet(512, BN_value_one(), password) << password << KeySetCheck::PoolRejectsKey;
    const Bn three = number(3);
    QTest::newRow("public exponent 3")
        << forgedSet(512, three.get(), password) << password << KeySetCheck::Verified;
    QTest::newRow("public exponent not below the modulus")
        << forgedSet(512, f4.get(), password, 8) << password << KeySetCheck::PoolRejectsKey;
    // 16,392 bits take 2,049 bytes, one more than 16,384 bits do.
    QTest::newRow("16,392-bit public key")
        << with(a, &KeySet::publicKey, publicKeyOnly(16392, f4.get())) << password
        << KeySetCheck::PoolRejectsKey;
    // The same 65-bit exponent is refused with a 3,073-bit key and accepted with a 1,024-bit one,
    // so the exponent limit depends on the key size.
    const Bn e65 = powerOfTwoPlusOne(64);
    QTest::newRow("65-bit exponent with a 3,073-bit key")
        << with(a, &KeySet::publicKey, publicKeyOnly(3073, e65.get())) << password
        << KeySetCheck::PoolRejectsKey;
    QTest::newRow("65-bit exponent with a 1,024-bit key")
        << forgedSet(1024, e65.get(), password) << password << KeySetCheck::Verified;
    // 2^63 + 1 is 64 bits long, one bit shorter than the exponent refused above.
    const Bn e64 = powerOfTwoPlusOne(63);
    // Past the key rules, the next check (the cipher's size) is the one that fails.
    QTest::newRow("64-bit exponent with a 3,080-bit key passes the key rules")
        << with(a, &KeySet::publicKey, publicKeyOnly(3080, e64.get())) << password
        << KeySetCheck::CipherMalformed;
    // The size rule covers the private key too, and its result comes ahead of the mismatch between
    // the two keys.
    const KeySet small = forgedSet(384, f4.get(), password);
    QTest::newRow("384-bit private key beside a good public key")
        << with(a, &KeySet::privateKey, small.privateKey) << password
        << KeySetCheck::PoolRejectsKey;
}

void TestKeySetVerification::checks()
{
    QFETCH(KeySet, values);
    QFETCH(QString, password);
    QFETCH(KeySetCheck, expected);
    QCOMPARE(verifyKeySet(values, password), expected);
}

// No application object is created, so the code under test must not rely on one. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestKeySetVerification)
#include "tst_keysetverification.moc"
