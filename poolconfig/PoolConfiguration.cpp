#include "PoolConfiguration.h"

#include "ConnectionProperties.h"
#include "JavaProperties.h"
#include "NonAsciiPasswordAdvice.h"

#include <optional>

namespace {

QString hexDigits(char32_t value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

// Visits the text's code points; a surrogate without its partner is visited as it is.
template <typename Visit> void forEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        visit(point);
    }
}

// What the config filter reads from the pool's connection properties; nothing for a key with
// ';', which the pool would split.
std::optional<QString> connectionProperties(const QString& publicKey)
{
    return joinConnectionProperties({{QStringLiteral("config.decrypt"), QStringLiteral("true")},
                                     {QStringLiteral("config.decrypt.key"), publicKey}});
}

// A double-quoted YAML scalar: the one style that holds any text, where nothing is taken for
// a number, a boolean, a comment or structure. Non-ASCII as escapes, as for properties.
QString yamlQuoted(const QString& value)
{
    QString quoted(QLatin1Char('"'));
    forEachCodePoint(value, [&quoted](char32_t point) {
        switch (point) {
        case U'"':
            quoted += QLatin1String("\\\"");
            return;
        case U'\\':
            quoted += QLatin1String("\\\\");
            return;
        case U'\t':
            quoted += QLatin1String("\\t");
            return;
        case U'\n':
            quoted += QLatin1String("\\n");
            return;
        case U'\r':
            quoted += QLatin1String("\\r");
            return;
        }
        if (point < 0x20 || point == 0x7f)
            quoted += QLatin1String("\\x") + hexDigits(point, 2);
        else if (point > 0xffff)
            quoted += QLatin1String("\\U") + hexDigits(point, 8);
        else if (point > 0x7e)
            quoted += QLatin1String("\\u") + hexDigits(point, 4);
        else
            quoted += QChar(char16_t(point));
    });
    return quoted + QLatin1Char('"');
}

// XML 1.0 allows these characters and no others, not even as references.
bool isXmlCharacter(char32_t point)
{
    return point == 0x9 || point == 0xa || point == 0xd || (point >= 0x20 && point <= 0xd7ff) ||
           (point >= 0xe000 && point <= 0xfffd) || (point >= 0x10000 && point <= 0x10ffff);
}

// The inside of a double-quoted XML attribute. Tabs and line breaks go as references, since a
// parser turns them into spaces otherwise; non-ASCII too, as for properties.
std::optional<QString> xmlAttribute(const QString& value)
{
    QString escaped;
    bool writable = true;
    forEachCodePoint(value, [&escaped, &writable](char32_t point) {
        switch (point) {
        case U'&':
            escaped += QLatin1String("&amp;");
            return;
        case U'<':
            escaped += QLatin1String("&lt;");
            return;
        case U'>':
            escaped += QLatin1String("&gt;");
            return;
        case U'"':
            escaped += QLatin1String("&quot;");
            return;
        case U'\'':
            escaped += QLatin1String("&apos;");
            return;
        }
        if (!isXmlCharacter(point))
            writable = false;
        else if (point < 0x20 || point > 0x7e)
            escaped += QLatin1String("&#x") + hexDigits(point, 1) + QLatin1Char(';');
        else
            escaped += QChar(char16_t(point));
    });
    if (!writable)
        return std::nullopt;
    return escaped;
}

QString springBootProperties(const QString& connection, const QString& password)
{
    return QLatin1String("spring.datasource.druid.password=") + javaPropertiesValue(password) +
           QLatin1String("\nspring.datasource.druid.filter.config.enabled=true\n"
                         "spring.datasource.druid.connection-properties=") +
           javaPropertiesValue(connection) + QLatin1Char('\n');
}

QString springBootYaml(const QString& connection, const QString& password)
{
    return QLatin1String("spring:\n"
                         "  datasource:\n"
                         "    druid:\n"
                         "      password: ") +
           yamlQuoted(password) +
           QLatin1String("\n"
                         "      filter:\n"
                         "        config:\n"
                         "          enabled: true\n"
                         "      connection-properties: ") +
           yamlQuoted(connection) + QLatin1Char('\n');
}

QString druidProperties(const QString& connection, const QString& password)
{
    return QLatin1String("filters=config\nconnectionProperties=") +
           javaPropertiesValue(connection) + QLatin1String("\npassword=") +
           javaPropertiesValue(password) + QLatin1Char('\n');
}

QString springXmlBean(const QString& connection, const QString& password)
{
    return QLatin1String(R"(<bean id="dataSource" class="com.alibaba.druid.pool.DruidDataSource")"
                         R"( init-method="init" destroy-method="close">)"
                         "\n"
                         R"(    <property name="filters" value="config"/>)"
                         "\n"
                         R"(    <property name="connectionProperties" value=")") +
           connection +
           QLatin1String(R"("/>)"
                         "\n"
                         R"(    <property name="password" value=")") +
           password +
           QLatin1String(R"("/>)"
                         "\n"
                         "</bean>\n");
}

QString tomcatJndiResource(const QString& connection, const QString& password)
{
    return QLatin1String(
               R"(<Resource name="jdbc/druid" auth="Container" type="javax.sql.DataSource")"
               "\n"
               R"(          factory="com.alibaba.druid.pool.DruidDataSourceFactory")"
               "\n"
               R"(          filters="config")"
               "\n"
               R"(          connectionProperties=")") +
           connection +
           QLatin1String(R"(")"
                         "\n"
                         R"(          password=")") +
           password + QLatin1String("\"/>\n");
}

// What the snippet leaves to the user, in the file's own comment syntax. ASCII like the rest,
// so it reads the same in any file encoding.
QString snippetComment(PoolTarget target)
{
    const QString encoding = nonAsciiPasswordComment();
    switch (target) {
    case PoolTarget::SpringBootProperties:
    case PoolTarget::SpringBootYaml:
        return QStringLiteral("# Add url, username and driver-class-name under "
                              "spring.datasource.druid: this snippet has none of them.\n"
                              "# filter.config.enabled adds the config filter; filters you list "
                              "(filters: stat,wall) stay as they are.\n# ") +
               encoding + QLatin1String(".\n");
    case PoolTarget::DruidProperties:
        return QStringLiteral("# Add url, username and driverClassName: this snippet has none of "
                              "them.\n# Filters you already have go in the same list: "
                              "filters=stat,wall,config\n# ") +
               encoding + QLatin1String(".\n");
    case PoolTarget::SpringXmlBean:
    case PoolTarget::TomcatJndiResource:
        break;
    }
    const QString where = target == PoolTarget::SpringXmlBean
                              ? QStringLiteral("Add url, username and driverClassName properties")
                              : QStringLiteral("Add url, username and driverClassName attributes");
    const QString merge =
        target == PoolTarget::SpringXmlBean
            ? QStringLiteral("<property name=\"filters\" value=\"stat,wall,config\"/>")
            : QStringLiteral("filters=\"stat,wall,config\"");
    return QStringLiteral("<!-- ") + where +
           QStringLiteral(": this snippet has none of them.\n     Filters you already have go in "
                          "the same list: ") +
           merge + QStringLiteral("\n     ") + encoding + QStringLiteral(". -->\n");
}

} // namespace

QList<PoolTarget> poolTargets()
{
    return {PoolTarget::SpringBootProperties, PoolTarget::SpringBootYaml,
            PoolTarget::DruidProperties, PoolTarget::SpringXmlBean, PoolTarget::TomcatJndiResource};
}

QString poolTargetName(PoolTarget target)
{
    switch (target) {
    case PoolTarget::SpringBootProperties:
        return QStringLiteral("Spring Boot application.properties");
    case PoolTarget::SpringBootYaml:
        return QStringLiteral("Spring Boot application.yml");
    case PoolTarget::DruidProperties:
        return QStringLiteral("属性文件 (DruidDataSourceFactory)");
    case PoolTarget::SpringXmlBean:
        return QStringLiteral("Spring XML <bean>");
    case PoolTarget::TomcatJndiResource:
        return QStringLiteral("Tomcat JNDI <Resource>");
    }
    return {};
}

QString poolConfiguration(PoolTarget target, const QString& publicKey,
                          const QString& encryptedPassword)
{
    const std::optional<QString> connection = connectionProperties(publicKey);
    if (!connection)
        return {};

    const QString comment = snippetComment(target);
    switch (target) {
    case PoolTarget::SpringBootProperties:
        return comment + springBootProperties(*connection, encryptedPassword);
    case PoolTarget::SpringBootYaml:
        return comment + springBootYaml(*connection, encryptedPassword);
    case PoolTarget::DruidProperties:
        return comment + druidProperties(*connection, encryptedPassword);
    case PoolTarget::SpringXmlBean:
    case PoolTarget::TomcatJndiResource:
        break;
    }

    const std::optional<QString> xmlConnection = xmlAttribute(*connection);
    const std::optional<QString> xmlPassword = xmlAttribute(encryptedPassword);
    if (!xmlConnection || !xmlPassword)
        return {};
    return comment + (target == PoolTarget::SpringXmlBean
                          ? springXmlBean(*xmlConnection, *xmlPassword)
                          : tomcatJndiResource(*xmlConnection, *xmlPassword));
}
