#pragma once

// What the real pool decides for configurations, set up as each kind of application sets it
// up, through the test tool tests/double/PoolDecryptDecision.java. Needs
// POOL_DECRYPT_DECISION_JAR, REFERENCE_BOOT2_CLASSPATH and REFERENCE_BOOT3_CLASSPATH.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// The real pool's decision on one configuration: whether ConfigFilter.isDecrypt says yes, the
// text getProperty gives for config.decrypt ("(null)" for none), whether the pool has a config
// filter, and the password it logs in with after its filters ran.
struct PoolDecision
{
    QString error;
    QString seen;
    bool decrypt = false;
    bool filter = false;
    QByteArray password;

    // The pool decrypts and gets the password of the check's configurations.
    bool decrypts() const
    {
        return error.isEmpty() && decrypt && filter && password == "Kestrune-check-1";
    }
};

// One configuration for the real pool: PoolDecryptDecision's format name, the text, and the
// system properties (name=value) its JVM has, as java -D options give them.
struct PoolCase
{
    const char* format;
    QString text;
    QStringList systemProperties = {};
};

// The decisions of the real pool with each class path given, in the order of the cases: one
// JVM for each class path, whatever the number of cases, all at once.
inline QList<QList<PoolDecision>> poolDecisions(const QList<PoolCase>& cases,
                                                const QList<const char*>& classpaths)
{
    QTemporaryDir folder;
    QStringList arguments;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QString path = folder.filePath(QStringLiteral("case%1").arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(cases[i].text.toUtf8());
        for (const QString& property : cases[i].systemProperties)
            arguments << QStringLiteral("-D") + property;
        arguments << QString::fromLatin1(cases[i].format) << path;
    }
    std::vector<std::unique_ptr<QProcess>> javas;
    for (const char* classpath : classpaths) {
        auto& java = javas.emplace_back(std::make_unique<QProcess>());
        java->setProgram(QStringLiteral("java"));
        // Short-lived: the first compiler alone starts it several times faster.
        java->setArguments(QStringList{QStringLiteral("-XX:TieredStopAtLevel=1"),
                                       QStringLiteral("-cp"),
                                       QStringLiteral(POOL_DECRYPT_DECISION_JAR) +
                                           QDir::listSeparator() + QLatin1String(classpath),
                                       QStringLiteral("PoolDecryptDecision")} +
                           arguments);
        java->start();
    }
    QList<QList<PoolDecision>> all;
    for (const std::unique_ptr<QProcess>& java : javas) {
        QList<PoolDecision> decisions(cases.size());
        const bool ran = java->waitForFinished(100000) && java->exitCode() == 0;
        const QString failure = QStringLiteral("PoolDecryptDecision: ") +
                                QString::fromUtf8(java->readAllStandardError());
        qsizetype at = -1;
        for (const QByteArray& line : java->readAllStandardOutput().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(QLatin1String("case=")))
                ++at;
            if (at < 0 || at >= decisions.size())
                continue;
            PoolDecision& decision = decisions[at];
            if (text.startsWith(QLatin1String("error=")))
                decision.error = text.mid(6);
            else if (text.startsWith(QLatin1String("seen=")))
                decision.seen = text.mid(5);
            else if (text.startsWith(QLatin1String("decrypt=")))
                decision.decrypt = text == QLatin1String("decrypt=true");
            else if (text.startsWith(QLatin1String("filter=")))
                decision.filter = text == QLatin1String("filter=on");
            else if (text.startsWith(QLatin1String("password=")))
                decision.password = QByteArray::fromHex(line.mid(9));
        }
        for (PoolDecision& decision : decisions) {
            if (!ran || (decision.seen.isNull() && decision.error.isEmpty()))
                decision.error += failure;
        }
        all.append(decisions);
    }
    return all;
}

// The decisions of the real pool with Spring Boot 2.7 and with Spring Boot 3 on its class path.
inline std::pair<QList<PoolDecision>, QList<PoolDecision>>
realPoolDecisions(const QList<PoolCase>& cases)
{
    const QList<QList<PoolDecision>> both =
        poolDecisions(cases, {REFERENCE_BOOT2_CLASSPATH, REFERENCE_BOOT3_CLASSPATH});
    return {both.value(0), both.value(1)};
}

// The text of a decision, for a failure's message.
inline QString describe(const PoolDecision& decision)
{
    if (!decision.error.isEmpty())
        return decision.error;
    return QStringLiteral("config.decrypt %1, isDecrypt %2, config filter %3, password %4")
        .arg(decision.seen, decision.decrypt ? "true" : "false", decision.filter ? "on" : "off",
             QString::fromUtf8(decision.password.left(40)));
}
