#include "AlteredPrivateKey.h"
#include "PasswordEncryption.h"

#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(PasswordEncryption::Outcome)

namespace {

QString recordedPrivateKey(const char* name)
{
    QFile set(QStringLiteral(KESTRUNE_FIXTURES "/") + QLatin1String(name));
    if (!set.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", name);
    for (const QByteArray& line : set.readAll().split('\n')) {
        if (line.startsWith("privateKey:"))
            return QString::fromLatin1(line.mid(11)).trimmed();
    }
    qFatal("no private key in %s", name);
}

} // namespace

// A new password encrypted with a private key the user already has: the result is given out
// only when it opens to the password with the public key it comes with, and the key's private
// half belongs to that public key. Keys whose halves disagree are made here with OpenSSL.
class TestPasswordEncryption : public QObject
{
    Q_OBJECT

private slots:
    void onlyAResultThatChecksOutIsGiven_data();
    void onlyAResultThatChecksOutIsGiven();
};

void TestPasswordEncryption::onlyAResultThatChecksOutIsGiven_data()
{
    QTest::addColumn<QString>("privateKey");
    QTest::addColumn<PasswordEncryption::Outcome>("expected");
    const QString key = recordedPrivateKey("keyset-512-a.txt");
    QTest::newRow("the key as made") << key << PasswordEncryption::Outcome::Encrypted;
    for (const char* value : {OSSL_PKEY_PARAM_RSA_D, OSSL_PKEY_PARAM_RSA_EXPONENT1,
                              OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1}) {
        QTest::addRow("private key's %s off by one", value)
            << withPrivateValueAltered(key, value) << PasswordEncryption::Outcome::NotVerified;
    }
}

void TestPasswordEncryption::onlyAResultThatChecksOutIsGiven()
{
    QFETCH(QString, privateKey);
    QFETCH(PasswordEncryption::Outcome, expected);
    const QString password = QStringLiteral("新密码-2026");
    const PasswordEncryption result = encryptWithPrivateKey(privateKey, password);
    QCOMPARE(result.outcome, expected);

    const PasswordEncryption made =
        encryptWithPrivateKey(recordedPrivateKey("keyset-512-a.txt"), password);
    QCOMPARE(made.outcome, PasswordEncryption::Outcome::Encrypted);
    const QString status = encryptionStatusText(result);
    if (expected == PasswordEncryption::Outcome::Encrypted) {
        QVERIFY(!result.encryptedPassword.isEmpty());
        QVERIFY(!result.publicKey.isEmpty());
        QVERIFY2(!status.contains(QStringLiteral("失败")), qPrintable(status));
        return;
    }
    // Nothing to copy, and a status that says so rather than the success words.
    QVERIFY(result.encryptedPassword.isEmpty());
    QVERIFY(result.publicKey.isEmpty());
    QVERIFY2(status.contains(QStringLiteral("失败")), qPrintable(status));
    QVERIFY2(status != encryptionStatusText(made), qPrintable(status));
}

QTEST_GUILESS_MAIN(TestPasswordEncryption)
#include "tst_passwordencryption.moc"
