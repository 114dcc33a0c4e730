#include "PoolConfiguration.h"

#include "JavaConfigReader.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

Q_DECLARE_METATYPE(PoolTarget)

namespace {

using Settings = QMap<QString, QString>;

// Values as the key tool prints them: Base64 with '+', '/' and '=' padding.
const QString GeneratedPublicKey = QStringLiteral(
    "MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBALoqz7K3DxVhrHDYPeoqpER46JV8vo8ns3VxronhkNtt+7aQaehLNiwDRgVX"
    "ZL+fNBo9iot/2Ebf8uGSz3q1XFMCAwEAAQ==");
const QString GeneratedPassword = QStringLiteral(
    "dUUNX8QuXIW/kjJ3Wx6D4uNpIsIql595HT123YEB3G9Gvl+nW7XUXWwTwMobru782+4Y23wHOn9wExuIwuLw+g==");

enum class Format
{
    Properties,
    Yaml,
    Xml
};

// Where a target keeps its settings: the names its reader binds, and the settings that come
// with them and must read exactly so.
struct Layout
{
    Format format;
    QString password;
    QString filterSwitch;
    QString filterSwitchValue;
    QString connectionProperties;
    Settings fixed;
};

const QMap<PoolTarget, Layout>& layouts()
{
    static const QMap<PoolTarget, Layout> table{
        {PoolTarget::SpringBootProperties,
         {Format::Properties,
          "spring.datasource.druid.password",
          "spring.datasource.druid.filter.config.enabled",
          "true",
          "spring.datasource.druid.connection-properties",
          {}}},
        {PoolTarget::SpringBootYaml,
         {Format::Yaml,
          "spring.datasource.druid.password",
          "spring.datasource.druid.filter.config.enabled",
          "true",
          "spring.datasource.druid.connection-properties",
          {}}},
        {PoolTarget::DruidProperties,
         {Format::Properties, "password", "filters", "config", "connectionProperties", {}}},
        // The bean's own attributes, then its properties.
        {PoolTarget::SpringXmlBean,
         {Format::Xml,
          "password",
          "filters",
          "config",
          "connectionProperties",
          {{"id", "dataSource"},
           {"class", "com.alibaba.druid.pool.DruidDataSource"},
           {"init-method", "init"},
           {"destroy-method", "close"}}}},
        // The factory reads only resources of this type.
        {PoolTarget::TomcatJndiResource,
         {Format::Xml,
          "password",
          "filters",
          "config",
          "connectionProperties",
          {{"name", "jdbc/druid"},
           {"auth", "Container"},
           {"type", "javax.sql.DataSource"},
           {"factory", "com.alibaba.druid.pool.DruidDataSourceFactory"}}}},
    };
    return table;
}

// As the pool reads its connection properties: split on ';', each entry at its first '='.
Settings splitAsThePoolDoes(const QString& text)
{
    Settings properties;
    for (const QString& entry : text.split(QLatin1Char(';'))) {
        if (entry.isEmpty())
            continue;
        const qsizetype at = entry.indexOf(QLatin1Char('='));
        if (at > 0)
            properties.insert(entry.left(at), entry.mid(at + 1));
        else
            properties.insert(entry, QString());
    }
    return properties;
}

// The settings of a properties or YAML file as the Java parsers read them.
std::optional<Settings> readWithJava(const char* format, const QString& text, QString* error)
{
    // As the bytes of a UTF-8 file: anything beyond ASCII that got through would read wrongly.
    const JavaConfigRead java = readConfigWithJava(format, text.toUtf8());
    if (!java.read) {
        *error = java.complaint;
        return std::nullopt;
    }
    Settings settings;
    for (auto it = java.settings.cbegin(); it != java.settings.cend(); ++it)
        settings.insert(it.key(), it->value);
    return settings;
}

// The root element's attributes, and name and value of each <property> in it.
std::optional<Settings> readXml(const QString& text, QString* error)
{
    QXmlStreamReader xml(text);
    Settings settings;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    settings.insert(attribute.name().toString(), attribute.value().toString());
            } else if (depth == 2 && xml.name() == QLatin1String("property")) {
                settings.insert(xml.attributes().value(QLatin1String("name")).toString(),
                                xml.attributes().value(QLatin1String("value")).toString());
            } else {
                *error = QStringLiteral("unexpected element ") + xml.name().toString();
                return std::nullopt;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError()) {
        *error = xml.errorString();
        return std::nullopt;
    }
    return settings;
}

std::optional<Settings> readSettings(Format format, const QString& text, QString* error)
{
    switch (format) {
    case Format::Properties:
        return readWithJava("properties", text, error);
    case Format::Yaml:
        return readWithJava("yaml", text, error);
    case Format::Xml:
        return readXml(text, error);
    }
    return std::nullopt;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// The text to paste, read back by the parser of its format and then as the pool reads its
// connection properties: the public key and the encrypted password come back exactly.
class TestPoolConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void valuesReadBackExactly_data();
    void valuesReadBackExactly();
    void unwritableValuesGiveNoText_data();
    void unwritableValuesGiveNoText();
    void commentSaysWhatToAdd_data();
    void commentSaysWhatToAdd();
};

void TestPoolConfiguration::valuesReadBackExactly_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("verbatim");

    struct Case
    {
        const char* name;
        QString publicKey;
        QString password;
        bool xml = true;       // XML 1.0 can hold these characters
        bool verbatim = false; // both values appear as they are, not escaped
    };
    const Case cases[] = {
        {"generated", GeneratedPublicKey, GeneratedPassword, true, true},
        {"leading blank", QStringLiteral(" key"), QStringLiteral("  pass")},
        {"leading comment signs", QStringLiteral("#key"), QStringLiteral("#pass")},
        {"leading bang", QStringLiteral("!key"), QStringLiteral("!pass")},
        {"leading separators", QStringLiteral("=:key"), QStringLiteral("=pass")},
        {"leading colon", QStringLiteral(":key"), QStringLiteral(":pass")},
        {"trailing blanks", QStringLiteral("key "), QStringLiteral("pass \t")},
        {"backslashes", QStringLiteral("k\\ey\\"), QStringLiteral("\\u0041\\n\\\\p")},
        {"line breaks and tabs", QStringLiteral("k\tey\n"), QStringLiteral("a\tb\nc\rd\r\ne")},
        {"quotes", QStringLiteral("k\"e'y"), QStringLiteral("\"pass\" 'word'")},
        {"XML markup", QStringLiteral("a&b<c>&gt"), QStringLiteral("<&>\"'&#65;")},
        {"YAML indicators", QStringLiteral("*a &b {c} [d] | > %e @f `g"),
         QStringLiteral("- ? : # x: y #z ---")},
        {"YAML boolean", GeneratedPublicKey, QStringLiteral("yes")},
        {"YAML octal", GeneratedPublicKey, QStringLiteral("0123")},
        {"YAML null", GeneratedPublicKey, QStringLiteral("~")},
        {"empty password", GeneratedPublicKey, QString()},
        {"non-ASCII", QStringLiteral("ключ"), QStringLiteral("密码é€😀")},
        {"control characters", QStringLiteral("k\x1b\f"), QStringLiteral("\x01p\x7f\f"), false},
    };
    for (const auto& [target, layout] : layouts().asKeyValueRange()) {
        for (const Case& values : cases) {
            if (layout.format == Format::Xml && !values.xml)
                continue;
            QTest::addRow("%s: %s", qPrintable(poolTargetName(target)), values.name)
                << target << values.publicKey << values.password << values.verbatim;
        }
    }
}

void TestPoolConfiguration::valuesReadBackExactly()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, publicKey);
    QFETCH(QString, password);
    QFETCH(bool, verbatim);
    const Layout layout = layouts().value(target);

    const QString text = poolConfiguration(target, publicKey, password);
    QVERIFY(!text.isEmpty());
    // Reads the same whatever encoding the file it is pasted into is saved in.
    QVERIFY2(isAscii(text), qPrintable(text));
    if (verbatim) {
        QVERIFY2(text.contains(QStringLiteral("config.decrypt.key=") + publicKey),
                 qPrintable(text));
        QVERIFY2(text.contains(password), qPrintable(text));
    }

    QString error;
    const std::optional<Settings> settings = readSettings(layout.format, text, &error);
    QVERIFY2(settings, qPrintable(error + QLatin1Char('\n') + text));

    // These settings and no others: a value that broke out of its place would add one.
    Settings expected = layout.fixed;
    expected.insert(layout.password, password);
    expected.insert(layout.filterSwitch, layout.filterSwitchValue);
    expected.insert(layout.connectionProperties, QString());
    QCOMPARE(settings->keys(), expected.keys());
    for (const auto& [name, value] : layout.fixed.asKeyValueRange())
        QCOMPARE(settings->value(name), value);
    QCOMPARE(settings->value(layout.filterSwitch), layout.filterSwitchValue);
    QCOMPARE(settings->value(layout.password), password);

    const Settings connection = splitAsThePoolDoes(settings->value(layout.connectionProperties));
    QCOMPARE(connection.keys(), (QStringList{"config.decrypt", "config.decrypt.key"}));
    QCOMPARE(connection.value(QStringLiteral("config.decrypt")), QStringLiteral("true"));
    QCOMPARE(connection.value(QStringLiteral("config.decrypt.key")), publicKey);
}

void TestPoolConfiguration::unwritableValuesGiveNoText_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<QString>("publicKey");
    QTest::addColumn<QString>("password");

    // The pool has no escape for ';' in its connection properties: the rest would be read as
    // settings of their own.
    for (const PoolTarget target : layouts().keys()) {
        QTest::addRow("%s: ';' in the public key", qPrintable(poolTargetName(target)))
            << target << QStringLiteral("key;config.decrypt=false") << GeneratedPassword;
    }
    // Characters XML 1.0 does not allow, not even as references.
    for (const PoolTarget target : {PoolTarget::SpringXmlBean, PoolTarget::TomcatJndiResource}) {
        const QString name = poolTargetName(target);
        QTest::addRow("%s: control character", qPrintable(name))
            << target << GeneratedPublicKey << QStringLiteral("pass\x01");
        QTest::addRow("%s: control character in the key", qPrintable(name))
            << target << QStringLiteral("key\x1b") << GeneratedPassword;
        QTest::addRow("%s: non-character", qPrintable(name))
            << target << GeneratedPublicKey << QString(QChar(0xffff));
        QTest::addRow("%s: lone surrogate", qPrintable(name))
            << target << GeneratedPublicKey << QString(QChar(0xd800));
    }
}

void TestPoolConfiguration::unwritableValuesGiveNoText()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, publicKey);
    QFETCH(QString, password);
    QCOMPARE(poolConfiguration(target, publicKey, password), QString());
}

void TestPoolConfiguration::commentSaysWhatToAdd_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<QString>("merge");
    QTest::addRow("properties") << PoolTarget::SpringBootProperties << "filters: stat,wall";
    QTest::addRow("yaml") << PoolTarget::SpringBootYaml << "filters: stat,wall";
    QTest::addRow("factory") << PoolTarget::DruidProperties << "filters=stat,wall,config";
    QTest::addRow("bean") << PoolTarget::SpringXmlBean
                          << "<property name=\"filters\" value=\"stat,wall,config\"/>";
    QTest::addRow("resource") << PoolTarget::TomcatJndiResource << "filters=\"stat,wall,config\"";
}

// The settings the snippet leaves out, how to keep filters in use and what a non-ASCII
// password needs, in a comment of the format's own syntax before the settings (which the
// read-back test shows are unchanged by it).
void TestPoolConfiguration::commentSaysWhatToAdd()
{
    QFETCH(PoolTarget, target);
    QFETCH(QString, merge);
    const QString text = poolConfiguration(target, GeneratedPublicKey, GeneratedPassword);
    const Layout layout = layouts().value(target);
    QString comment;
    if (layout.format == Format::Xml) {
        QVERIFY(text.startsWith(QLatin1String("<!-- ")));
        comment = text.left(text.indexOf(QLatin1String("-->")));
        QVERIFY(!comment.mid(4).contains(QLatin1String("--"))); // not allowed inside
    } else {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char('#')))
                break;
            comment += line + QLatin1Char('\n');
        }
    }
    QVERIFY2(comment.contains(QLatin1String("url")), qPrintable(text));
    QVERIFY(comment.contains(QLatin1String("username")));
    QVERIFY(comment.contains(QLatin1String("driverClassName")) ||
            comment.contains(QLatin1String("driver-class-name")));
    QVERIFY2(comment.contains(merge), qPrintable(comment));
    QVERIFY(comment.contains(QLatin1String("JDK 18+")));
    QVERIFY(comment.contains(QLatin1String("-Dfile.encoding=UTF-8")));
}

QTEST_MAIN(TestPoolConfiguration)
#include "tst_poolconfiguration.moc"
