#include "CheckThread.h"
#include "ConfigFindings.h"
#include "ConfigFormat.h"
#include "ReadLimits.h"

#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(ConfigFormat)

namespace {

QString regression(const char* name)
{
    QFile file(QStringLiteral(KESTRUNE_FIXTURES "/fuzz-regressions/check-text/") +
               QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// n anchors, each defined in a key of the root map: a chain of maps perAnchor deep whose
// innermost value is an alias of the anchor before; a setting names the last. The keys are
// never flattened on their own, yet each one expands to every one before it.
QString aliasChainInKeys(int n, int perAnchor = 48)
{
    QString text;
    for (int i = 0; i < n; ++i) {
        const QString inner = i > 0 ? QStringLiteral("*a%1").arg(i - 1) : QStringLiteral("v");
        text += QStringLiteral("? &a%1 ").arg(i) + QStringLiteral("{k: ").repeated(perAnchor) +
                inner + QString(perAnchor, u'}') + QStringLiteral("\n: x\n");
    }
    return text + QStringLiteral("password: *a%1\n").arg(n - 1);
}

// n anchors, each a list perAnchor deep around an alias of the one before.
QString aliasChainOfLists(int n, int perAnchor)
{
    QString text = QStringLiteral("a0: &a0 v\n");
    for (int i = 1; i < n; ++i)
        text += QStringLiteral("a%1: &a%1 ").arg(i) + QString(perAnchor, u'[') +
                QStringLiteral("*a%1").arg(i - 1) + QString(perAnchor, u']') + u'\n';
    return text;
}

// Each map holding an alias of the one before, one level deeper each.
QString aliasChainOfMaps(int n)
{
    QString text = QStringLiteral("a0: &a0 {v: x}\n");
    for (int i = 1; i < n; ++i)
        text += QStringLiteral("a%1: &a%1 {n: *a%2}\n").arg(i).arg(i - 1);
    return text;
}

// Maps each merging the two before it.
QString mergeLadder(int levels)
{
    QString text = QStringLiteral("m0: &m0 {k0: 0}\nm1: &m1 {k1: 1}\n");
    for (int i = 2; i < levels + 2; ++i)
        text +=
            QStringLiteral("m%1: &m%1 {<<: [*m%2, *m%3], k%1: %1}\n").arg(i).arg(i - 1).arg(i - 2);
    return text;
}

// Maps each merging the one before one level down: the merges lead as deep as the chain.
QString mergeChainDown(int n)
{
    QString text = QStringLiteral("m0: &m0 {v: x}\n");
    for (int i = 1; i < n; ++i)
        text += QStringLiteral("m%1: &m%1 {n: {<<: *m%2}}\n").arg(i).arg(i - 1);
    return text;
}

// The check as the 检查 page runs it: on a thread of its own, with the page's stack size.
ConfigFindings checkOnCheckThread(const QString& text, ConfigFormat format)
{
    ConfigFindings findings;
    runOnCheckThread([&] { findings = checkConfiguration(text, format); });
    return findings;
}

} // namespace

// Texts that nest deep, written or through aliases and merges, on the stack the 检查 page gives
// its check: each ends with a line of its own, and none runs the thread out of stack.
class TestDeepTexts : public QObject
{
    Q_OBJECT

private slots:
    void deepTextsGiveALine_data();
    void deepTextsGiveALine();
};

void TestDeepTexts::deepTextsGiveALine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ConfigFormat>("format");
    QTest::addColumn<QString>("line"); // part of the line the check gives

    using enum ConfigFormat;
    const QString tooDeep = QStringLiteral("别名展开后嵌套超过 %1 层").arg(ExpandedNestingLimit);
    const QString checked = QStringLiteral("没有找到加密后的密码");
    const QString nesting = QStringLiteral("嵌套超过 %1 层").arg(YamlNestingLimit);

    QTest::newRow("alias chain in keys, 26 KiB")
        << regression("alias-chain-in-keys-26k.yml") << Yaml << tooDeep;
    QTest::newRow("alias chain in keys, 127 KiB")
        << regression("alias-chain-in-keys-127k.yml") << Yaml << tooDeep;
    // Past the bound on nodes before any alias is expanded.
    QTest::newRow("alias chain in keys, 1 MiB")
        << aliasChainInKeys(4080) << Yaml << QStringLiteral("节点超过 %1 个").arg(YamlNodeLimit);
    QTest::newRow("alias chain in keys, 2,500 anchors")
        << aliasChainInKeys(2500) << Yaml << tooDeep;
    QTest::newRow("alias chain in keys, just shallow enough")
        << aliasChainInKeys(ExpandedNestingLimit / 48) << Yaml << checked;
    QTest::newRow("alias chain of maps, 600 deep") << aliasChainOfMaps(600) << Yaml << checked;
    QTest::newRow("alias chain of maps, past the bound")
        << aliasChainOfMaps(ExpandedNestingLimit + 1) << Yaml << tooDeep;
    QTest::newRow("alias chain of lists, 800 deep") << aliasChainOfLists(21, 40) << Yaml << checked;
    QTest::newRow("alias chain of lists, 225,000 deep")
        << aliasChainOfLists(5000, 45) << Yaml << tooDeep;
    QTest::newRow("merge ladder of 20") << mergeLadder(20) << Yaml << checked;
    QTest::newRow("merge ladder of 600")
        << mergeLadder(600) << Yaml << QStringLiteral("别名展开后的设置超过");
    QTest::newRow("merge ladder of 2000")
        << mergeLadder(2000) << Yaml << QStringLiteral("别名展开过多");
    QTest::newRow("merge chain leading down")
        << mergeChainDown(ExpandedNestingLimit) << Yaml << tooDeep;
    QTest::newRow("billion laughs")
        << regression("billion-laughs.yml") << Yaml << QStringLiteral("别名展开过多");
    QTest::newRow("deep flow lists, 1 MiB")
        << QStringLiteral("a: ") + QString(1024 * 1024, u'[') << Yaml << nesting;
    QTest::newRow("deep flow maps, 1 MiB")
        << QStringLiteral("{a: ").repeated(256 * 1024) << Yaml << nesting;
    QTest::newRow("deep block maps") << [] {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QString(i, u' ') + QStringLiteral("k:\n");
        return text;
    }() << Yaml << nesting;
    QTest::newRow("deep XML, 1 MiB") << QStringLiteral("<a>").repeated(350 * 1024) << SpringXml
                                     << QStringLiteral("XML 嵌套超过 %1 层").arg(XmlNestingLimit);
    QTest::newRow("deep XML in a bean")
        << QStringLiteral("<beans><bean class=\"com.alibaba.druid.pool.DruidDataSource\">") +
               QStringLiteral("<property name=\"a\">") + QStringLiteral("<x>").repeated(300 * 1024)
        << SpringXml << QStringLiteral("XML 嵌套超过 %1 层").arg(XmlNestingLimit);
}

void TestDeepTexts::deepTextsGiveALine()
{
    QFETCH(QString, text);
    QFETCH(ConfigFormat, format);
    QFETCH(QString, line);
    QVERIFY(!text.isEmpty());
    const ConfigFindings findings = checkOnCheckThread(text, format);
    QVERIFY2(findings.reason.contains(line), qPrintable(findings.reason.left(300)));
}

QTEST_GUILESS_MAIN(TestDeepTexts)
#include "tst_deeptexts.moc"
