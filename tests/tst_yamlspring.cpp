#include "SpringYamlReference.h"
#include "YamlEntries.h"

#include <QHash>
#include <QStringDecoder>
#include <QTest>

namespace {

// Which Spring Boot a row's answer is taken from. Where 2.7 and 3 read a text alike a row says
// Both; where they differ the reader follows 2.7, the older line users still run, and the row
// names it. A row that says one of them where both now agree, or Both where they differ, fails:
// the table says what Spring does, not what it once did.
enum class Follows
{
    Both,
    Boot2
};

struct YamlCase
{
    const char* name;
    QByteArray text;
    Follows follows = Follows::Both;
};

// n maps nested in one another, a: {a: {... 1}}, in flow or block form.
QByteArray nestedMaps(int n, bool flow)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += flow ? QByteArray("{a: ") : QByteArray(2 * i, ' ') + "a:\n";
    if (flow)
        return text.chopped(4) + "1" + QByteArray(n - 1, '}') + "\n";
    return text.chopped(1) + " 1\n";
}

// n lists nested in one another under one key: a: [[[... x]]].
QByteArray nestedLists(int n)
{
    return "a: " + QByteArray(n - 1, '[') + "x" + QByteArray(n - 1, ']') + "\n";
}

// Maps each merging the two before it: what an alias-expansion bound must not take for a bomb
// when Spring reads it at once.
QByteArray mergeLadder(int levels)
{
    QByteArray text = "m0: &m0 {k0: 0}\nm1: &m1 {k1: 1}\n";
    for (int i = 2; i < levels + 2; ++i)
        text += QStringLiteral("m%1: &m%1 {<<: [*m%2, *m%3], k%1: %1}\n")
                    .arg(i)
                    .arg(i - 1)
                    .arg(i - 2)
                    .toUtf8();
    return text;
}

// Each map holding an alias of the one before: the last expands depth levels deep.
QByteArray aliasChain(int depth)
{
    QByteArray text = "a0: &a0 {v: x}\n";
    for (int i = 1; i < depth; ++i)
        text += QStringLiteral("a%1: &a%1 {n: *a%2}\n").arg(i).arg(i - 1).toUtf8();
    return text;
}

// A text past SnakeYAML 1.x's default limit of 3 Mi code points, which Spring Boot 3 lifts.
QByteArray pastCodePointLimit()
{
    return "a: " + QByteArray(3 * 1024 * 1024, 'x') + "\n";
}

const QList<YamlCase>& yamlCases()
{
    static const QList<YamlCase> cases = {
        // Bracketed keys: Spring's form for map keys with dots in them.
        {"bracketed key in a flow map", "connect-properties: {\"[config.decrypt]\": true}\n"},
        {"bracketed keys in a block map",
         "spring:\n  datasource:\n    druid:\n      connect-properties:\n"
         "        \"[config.decrypt]\": \"true\"\n        \"[config.decrypt.key]\": abc\n"},
        {"bracketed key at the root", "\"[a.b]\": x\n"},
        {"bracketed key in a list item's map", "l:\n  - \"[a.b]\": x\n"},
        {"key opening a bracket only", "a: {\"[b\": 1, \"c]\": 2}\n"},
        {"dotted key and nested key naming one setting", "a.b: 1\na: {b: two}\n"},

        // Keys that are not strings are bracketed.
        {"integer key", "1: a\n"},
        {"boolean key in a nested map", "m: {on: x}\n"},
        {"hexadecimal key", "0x10: v\n"},
        {"octal and binary keys", "017: a\n0b11: b\n"},
        {"float keys", ".5: a\n1e3: b\n-.inf: c\n"},
        {"big integer key", "12345678901234567890: a\n"},
        {"date key stays text", "m: {2001-12-14: x}\n"},
        {"quoted number key is text", "\"1\": a\n'2': b\n"},
        {"tagged number key is text", "!!str 1: a\n"},
        {"integer and string key side by side", "1: a\n\"1\": b\n"},
        {"map as a key", "? {a: 1}\n: x\n"},
        {"list as a key", "? [a, b]\n: x\n"},
        {"empty key", "\"\": x\na: {\"\": y}\n"},
        {"blank key under which nothing is prefixed", "\" \": {b: 1}\n"},

        // Documents that are not maps, and empty ones.
        {"list document", "- a\n- b\n"},
        {"scalar document", "x\n"},
        {"integer document", "--- 5\n"},
        {"null document", "~\n"},
        {"empty text", ""},
        {"comment only", "# nothing\n"},
        {"empty root map", "{}\n", Follows::Boot2},
        {"several documents, later wins", "a: 1\nb: x\n---\n- y\n---\na: 2\n"},
        {"empty documents between", "---\n---\na: 1\n...\n---\n"},
        {"empty map value", "a: {}\nb: 1\n", Follows::Boot2},
        {"empty list value", "a: []\nb: 1\n", Follows::Boot2},
        {"empty map inside a list", "a: [{}]\n", Follows::Boot2},

        // Merges.
        {"merge hides per key",
         "base: &base {p: {x: 1, y: 2}, q: 3}\nm:\n  <<: *base\n  p: {x: 9}\n"},
        {"merge list, first wins", "a: &a {k: 1}\nb: &b {k: 2, j: 3}\nm:\n  <<: [*a, *b]\n"},
        {"own key before the merge still wins", "a: &a {k: 1}\nm:\n  k: 2\n  <<: *a\n"},
        {"inline merge", "m:\n  <<: {k: 1, j: 2}\n  j: 3\n"},
        {"inline merge list", "m:\n  <<: [{a: 1}, {a: 2, b: 3}]\n"},
        {"duplicate key inside an inline merge", "m:\n  <<: {k: 1, k: 2}\n"},
        {"two merge keys in one map", "a: &a {k: 1}\nb: &b {k: 2, j: 3}\nm:\n  <<: *a\n  <<: *b\n"},
        {"merge chain", "a: &a {x: 1}\nb: &b {<<: *a, y: 2}\nc: {<<: *b, z: 3}\n"},
        {"merge into the root", "base: &b {k: 1}\n<<: *b\nj: 2\n"},
        {"inline merge in a list item's map", "l:\n  - <<: {k: 1}\n    j: 2\n"},
        {"aliased merge in a list item's map", "a: &a {k: 1}\nl:\n  - <<: *a\n    j: 2\n"},
        {"merge of a scalar", "m:\n  <<: x\n"},
        {"merge of a list of scalars", "m:\n  <<: [1]\n"},
        {"merge key as a value", "a: <<\n"},
        {"quoted merge key is a key", "\"<<\": x\n"},

        // Dates are text: Spring Boot's loader has no timestamp rule.
        {"date", "d: 2001-12-14\n"},
        {"date and time", "d: 2001-12-14t21:59:43.10-05:00\nt: 2001-12-14 21:59:43.10 -5\n"},
        {"tagged date", "d: !!timestamp 2001-12-14\n"},

        // Refusals.
        {"integer key in a list item's map", "l:\n  - {1: a}\n"},
        {"null key in a list item's map", "l:\n  - {~: a}\n"},
        {"boolean key in a list item's map", "l:\n  - {on: a}\n"},
        {"null key", "~: x\n"},
        {"null key nested", "m: {null: x}\n"},
        {"empty key node", "? \n: x\n"},
        {"unknown local tag", "a: !foo x\n"},
        {"unknown global tag", "a: !<tag:example.com,2000:x> y\n"},
        {"integer tag on a word", "a: !!int abc\n"},
        {"float tag on a word", "a: !!float x\n"},
        {"boolean tag on a word", "a: !!bool maybe\n"},
        {"string tag on a list", "a: !!str [x]\n"},
        {"map tag on a scalar", "a: !!map x\n"},
        {"tagged integer", "a: !!int \"12\"\n"},
        {"tagged boolean", "a: !!bool 'true'\n"},
        {"non-specific tag is text", "a: ! 12\n"},
        {"verbatim string tag", "a: !<tag:yaml.org,2002:str> 5\n"},
        {"binary", "a: !!binary YWJj\n"},
        {"binary without its padding", "a: !!binary YWJjZA\n", Follows::Boot2},
        {"set", "a: !!set {x, y}\n"},
        {"equal list keys", "? [a]\n: 1\n? [a]\n: 2\n"},
        {"equal map keys", "? {a: 1}\n: x\n? {a: 1}\n: y\n"},
        {"alias without anchor", "a: *x\n"},
        {"alias inside its own node", "a: &x [*x]\n"},
        {"redefined anchor", "a: &x 1\nb: &x 2\nc: *x\n"},
        {"YAML 1.2 directive", "%YAML 1.2\n---\na: 1\n"},
        {"YAML 2.0 directive", "%YAML 2.0\n---\na: 1\n"},
        {"tag directive", "%TAG !e! tag:yaml.org,2002:\n---\na: !e!str 5\n"},

        // Keys given twice, in any spelling.
        {"key twice", "a: 1\na: 2\n"},
        {"key twice, once quoted", "a: 1\n\"a\": 2\n"},
        {"true and yes", "true: a\nyes: b\n"},
        {"on and TRUE", "m: {on: a, TRUE: b}\n"},
        {"one and hexadecimal one", "1: a\n0x1: b\n"},
        {"one and octal one", "1: a\n01: b\n"},
        {"same float two ways", "0.5: a\n.5: b\n"},
        {"float and integer one", "1.0: a\n1: b\n"},
        {"null and tilde", "~: a\nnull: b\n"},
        {"key twice in a list item's map", "l:\n  - {a: 1, a: 2}\n"},
        {"key twice across documents", "a: 1\n---\na: 2\n"},
        {"aliased key twice", "&k a: 1\n*k : 2\n"},

        // Scanner differences.
        {"tab after a colon", "a:\tb\n"},
        {"tab inside a plain value", "a: b\tc\n"},
        {"escaped slash", "a: \"\\/\"\n"},
        {"escaped tab character", "a: \"x\\\ty\"\n"},
        {"escaped surrogate pair", "a: \"\\ud83d\\ude00\"\n"},
        {"escaped lone surrogate", "a: \"\\ud83d\"\n"},
        {"byte order mark inside a value", "a: x\xef\xbb\xbfy\n"},
        {"byte order mark inside a quoted value", "a: \"x\xef\xbb\xbfy\"\n"},
        {"byte order mark at the start", "\xef\xbb\xbf"
                                         "a: 1\nb: 2\n"},
        {"control character in a value", "a: x\x01y\n"},
        {"next line character", "a: x\xc2\x85y\n"},
        {"line separator", "a: x\xe2\x80\xa8"
                           "b: y\n"},
        {"emoji", "a: \xf0\x9f\x98\x80\n"},

        // Escapes.
        {"escapes", "a: \"\\x41\\u00e9\\U0001F600\\N\\_\\L\\P\\e\\0\\a\\b\\v\\f\\r\\t\\\"\\\\\"\n"},
        {"escaped line break", "a: \"x\\\n  y\"\n"},
        {"single quotes", "a: 'it''s'\nb: '\\n'\n"},
        {"folded double quotes", "a: \"x\n  y\n\n  z\"\n"},

        // Line ends.
        {"CRLF", "a: 1\r\nb: x\r\n"},
        {"CR alone", "a: 1\rb: x\r"},
        {"CRLF inside a block scalar", "a: |\r\n  x\r\n  y\r\n"},
        {"no line end at the end", "a: x"},

        // Block scalars.
        {"literal", "a: |\n  x\n   y\n\n"},
        {"folded", "a: >\n  x\n  y\n\n   z\n  w\n"},
        {"strip and keep", "a: |-\n  x\n\nb: |+\n  y\n\n"},
        {"indentation indicator", "a: |2\n   x\n  y\n"},
        {"plain multi-line", "a: x\n  y\n\n  z\n"},

        // Flow forms.
        {"flow map with lists", "{a: [1, {b: c}], d: e}\n"},
        {"flow trailing comma", "a: [x, y,]\nb: {c: 1,}\n"},
        {"flow keys without values", "a: {x, y}\n"},
        {"flow list of pairs", "a: [x: 1, y: 2]\n"},
        {"flow map in a list", "a: [{b: 1}, [c]]\n"},
        {"list of maps in block form", "a:\n  - b: 1\n    c: x\n  - d: 2\n"},
        {"compact nested list", "a:\n- - x\n  - y\n"},

        // Every scalar type.
        {"booleans",
         "a: [y, Y, yes, Yes, YES, n, N, no, true, True, TRUE, false, on, On, ON, off, OFF]\n"},
        {"integers", "a: [0, -12, +12, 1_000, 0b101, 017, 0x1F, 190:20:30, 09, 0o17]\n"},
        {"long and big integers", "a: 2147483648\nb: 12345678901234567890\n"},
        {"floats", "a: [1.5, 1e3, 1.5e+3, .inf, -.Inf, .NaN, 1_0.5, 190:20:30.15, 1., .5e1]\n"},
        {"nulls", "a: ~\nb: null\nc: Null\nd: NULL\ne:\nf: ''\ng: nUll\n"},
        {"near numbers", "a: [1.2.3, 0x, 1e, +, -, ., 0b2, 1__0, 1:2:3, '1']\n"},
        {"value and yaml indicators", "a: =\nb: !!value =\n"},
        {"words the pool reads", "config.decrypt: y\nconfig.decrypt.key: 'y'\nx: \"true\"\n"},

        // Anchors and aliases.
        {"aliased scalar", "a: &x 5\nb: *x\nc: &y '5'\nd: *y\n"},
        {"aliased map", "a: &x {k: v}\nb: *x\n"},
        {"aliased null", "a: &x\nb: *x\n"},
        {"merge ladder of 20", mergeLadder(20)},
        {"alias chain 100 deep", aliasChain(100)},
        {"alias chain 600 deep", aliasChain(600)},

        // Nesting: SnakeYAML's limit.
        {"maps nested 50 deep", nestedMaps(50, false)},
        {"maps nested 51 deep", nestedMaps(51, false)},
        {"flow maps nested 50 deep", nestedMaps(50, true)},
        {"flow maps nested 51 deep", nestedMaps(51, true)},
        {"lists nested 50 deep", nestedLists(50)},
        {"lists nested 51 deep", nestedLists(51)},

        // Size.
        {"past 3 million code points", pastCodePointLimit(), Follows::Boot2},
    };
    return cases;
}

QString ourAnswer(const std::optional<SettingEntries>& entries, const QString& error)
{
    if (!entries)
        return QStringLiteral("refused: ") + error;
    QStringList lines;
    for (const SettingEntry& entry : *entries)
        lines << QStringLiteral("  %1 = %2 (%3)")
                     .arg(entry.key, SpringRead::quoted(entry.value),
                          entry.isText ? QStringLiteral("text") : QStringLiteral("not text"));
    return lines.isEmpty() ? QStringLiteral("read, no settings") : lines.join(u'\n');
}

} // namespace

// Our YAML reader against Spring Boot's own reading of the same texts: refused where Spring
// refuses, and otherwise the same settings, the same values, and text exactly where Spring
// hands on a String.
class TestYamlSpring : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsAsSpringBootReads_data();
    void readsAsSpringBootReads();

private:
    QHash<QString, SpringRead> m_boot2;
    QHash<QString, SpringRead> m_boot3;
};

void TestYamlSpring::initTestCase()
{
    // Each Spring Boot reads the whole table in one JVM.
    QList<QByteArray> texts;
    for (const YamlCase& row : yamlCases())
        texts << row.text;
    const QList<SpringRead> boot2 = readWithSpring(SpringBoot::Boot2, texts);
    const QList<SpringRead> boot3 = readWithSpring(SpringBoot::Boot3, texts);
    QCOMPARE(boot2.size(), texts.size());
    QCOMPARE(boot3.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString name = QString::fromUtf8(yamlCases()[i].name);
        QVERIFY2(!m_boot2.contains(name), qPrintable(name));
        m_boot2.insert(name, boot2[i]);
        m_boot3.insert(name, boot3[i]);
    }
}

void TestYamlSpring::readsAsSpringBootReads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Follows>("follows");
    for (const YamlCase& row : yamlCases())
        QTest::newRow(row.name) << row.text << row.follows;
}

void TestYamlSpring::readsAsSpringBootReads()
{
    QFETCH(QByteArray, text);
    QFETCH(Follows, follows);
    const QString name = QString::fromUtf8(QTest::currentDataTag());
    const SpringRead& boot2 = m_boot2[name];
    const SpringRead& boot3 = m_boot3[name];
    QVERIFY2(boot2.outcome != SpringRead::Outcome::NoAnswer, qPrintable(boot2.described()));
    QVERIFY2(boot3.outcome != SpringRead::Outcome::NoAnswer, qPrintable(boot3.described()));
    const bool alike = boot2.sameAs(boot3);
    if (follows == Follows::Both)
        QVERIFY2(alike, qPrintable(QStringLiteral("Spring Boot 2.7 and 3 differ; say which one "
                                                  "the reader follows.\n2.7: %1\n3: %2")
                                       .arg(boot2.described(), boot3.described())));
    else
        QVERIFY2(
            !alike,
            qPrintable(
                QStringLiteral("Spring Boot 2.7 and 3 agree here: %1").arg(boot2.described())));

    // Decoded with a leading byte order mark kept as U+FEFF, as a pasted text may start: the
    // same text saved as a file starts with the mark's bytes, which Spring skips.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString error;
    const std::optional<SettingEntries> ours = yamlEntries(utf8.decode(text), &error);
    const YamlDifference difference = compareWithSpring(ours, error, boot2);
    QVERIFY2(difference.kind == YamlDifference::Kind::None,
             qPrintable(QStringLiteral("%1: %2\nours:\n%3\n%4 (%5 ms):\n%6")
                            .arg(YamlDifference::kindName(difference.kind), difference.detail,
                                 ourAnswer(ours, error), springBootName(SpringBoot::Boot2))
                            .arg(boot2.milliseconds)
                            .arg(boot2.described())));
}

QTEST_GUILESS_MAIN(TestYamlSpring)
#include "tst_yamlspring.moc"
