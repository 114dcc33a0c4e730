/*
 * Builds the pasteable Druid snippet for one pool target and, when the key is kept elsewhere,
 * hands back the text that goes there. The five-argument poolConfiguration does the work: it
 * refuses a key place the target cannot use, gets the text kept apart, chooses the connection
 * entries, joins them into one string and passes that to the target's writer behind a comment
 * header. Properties and YAML writers escape the values themselves, while the XML writers expect
 * them escaped by the caller. A password that is absent, rather than empty, tells a writer to
 * leave its line out. No state is kept between calls.
 */
#include "PoolConfiguration.h"

#include "ConnectionProperties.h"
#include "JavaProperties.h"
#include "KeyApartText.h"
#include "KeyPlace.h"
#include "NonAsciiPasswordAdvice.h"
#include "XmlEscape.h"
#include "YamlQuoted.h"

#include <optional>

namespace {

// The writers below leave the password out when there is none: the separate file has it.
using Password = std::optional<QString>;

// Takes raw values and escapes each one here, so a caller must not escape them first. The
// connection string is escaped as a whole, after joining.
QString springBootProperties(const QString& connection, const Password& password)
{
    const QString passwordLine = password ? QLatin1String("spring.datasource.druid.password=") +
                                                javaPropertiesValue(*password) + QLatin1Char('\n')
                                          : QString();
    return passwordLine +
           QLatin1String("spring.datasource.druid.filter.config.enabled=true\n"
                         "spring.datasource.druid.connection-properties=") +
           javaPropertiesValue(connection) + QLatin1Char('\n');
}

QString springBootYaml(const QString& connection, const Password& password)
{
    // The six spaces make password a child of druid, level with filter and connection-properties
    // below. A different indent would move the setting to another parent or break the document.
    const QString passwordLine =
        password ? QLatin1String("      password: ") + yamlQuoted(*password) + QLatin1Char('\n')
                 : QString();
    return QLatin1String("spring:\n"
                         "  datasource:\n"
                         "    druid:\n") +
           passwordLine +
           QLatin1String("      filter:\n"
                         "        config:\n"
                         "          enabled: true\n"
                         "      connection-properties: ") +
           yamlQuoted(connection) + QLatin1Char('\n');
}

QString druidProperties(const QString& connection, const Password& password)
{
    // Each setting ends with its own newline, so dropping the password leaves a complete file with
    // no blank line at the end.
    return QLatin1String("filters=config\nconnectionProperties=") +
           javaPropertiesValue(connection) + QLatin1Char('\n') +
           (password
                ? QLatin1String("password=") + javaPropertiesValue(*password) + QLatin1Char('\n')
                : QString());
}

// Values already escaped for XML.
QString springXmlBean(const QString& connection, const Password& password)
{
    return QLatin1String(R"(<bean id="dataSource" class="com.alibaba.druid.pool.DruidDataSource")"
                         R"( init-method="init" destroy-method="close">)"
                         "\n"
                         R"(    <property name="filters" value="config"/>)"
                         "\n"
                         R"(    <property name="connectionProperties" value=")") +
           connection + QLatin1String("\"/>\n") +
           (password ? QLatin1String(R"(    <property name="password" value=")") + *password +
                           QLatin1String("\"/>\n")
                     : QString()) +
           QLatin1String("</bean>\n");
}

// Both values go between double quotes as they are, so they must already be escaped for XML, as
// for the bean above.
QString tomcatJndiResource(const QString& connection, const Password& password)
{
    // The closing quote of connectionProperties is written apart from the tag's end, because the
    // password attribute may come between them. Without a password the tag closes right after that
    // quote.
    return QLatin1String(
               R"(<Resource name="jdbc/druid" auth="Container" type="javax.sql.DataSource")"
               "\n"
               R"(          factory="com.alibaba.druid.pool.DruidDataSourceFactory")"
               "\n"
               R"(          filters="config")"
               "\n"
               R"(          connectionProperties=")") +
           connection + QLatin1Char('"') +
           (password ? QLatin1String("\n          password=\"") + *password + QLatin1Char('"')
                     : QString()) +
           QLatin1String("/>\n");
}

// Where the key is when it is not in the snippet; nothing when it is.
QString keyPlaceComment(KeyPlace place)
{
    switch (place) {
    // The key is in the snippet, so this falls out to the empty string, which snippetComment takes
    // as no line to add.
    case KeyPlace::ConfigFile:
        break;
    case KeyPlace::EnvironmentVariable:
        // Only %1 is replaced; the dollar sign and braces around it stay in the comment, so it
        // shows the same placeholder as the connection properties.
        return QStringLiteral("The public key is not here: Spring Boot fills ${%1} from the "
                              "environment variable of that name")
            .arg(QLatin1String(PublicKeyVariable));
    case KeyPlace::JvmOption:
        return QStringLiteral("The public key is not here: the pool takes it from the JVM option "
                              "-Ddruid.config.decrypt.key");
    case KeyPlace::SeparateFile:
        return QStringLiteral("The password and the public key are not here: the pool reads them "
                              "from the file config.file names");
    }
    return {};
}

// What the snippet leaves to the user, in the file's own comment syntax. ASCII like the rest,
// so it reads the same in any file encoding.
QString snippetComment(PoolTarget target, KeyPlace place)
{
    // This has to be a single line: the hash formats put one "# " in front of it, and a second
    // line would be read as a setting.
    const QString encoding = nonAsciiPasswordComment();
    const QString key = keyPlaceComment(place);
    // Ends with a newline because the first setting follows directly; without it that setting
    // would become part of the comment.
    const QString hashKey =
        key.isEmpty() ? QString() : QLatin1String("# ") + key + QLatin1String(".\n");
    switch (target) {
    case PoolTarget::SpringBootProperties:
    case PoolTarget::SpringBootYaml:
        return QStringLiteral("# Add url, username and driver-class-name under "
                              "spring.datasource.druid: this snippet has none of them.\n"
                              "# filter.config.enabled adds the config filter; filters you list "
                              "(filters: stat,wall) stay as they are.\n# ") +
               encoding + QLatin1String(".\n") + hashKey;
    case PoolTarget::DruidProperties:
        return QStringLiteral("# Add url, username and driverClassName: this snippet has none of "
                              "them.\n# Filters you already have go in the same list: "
                              "filters=stat,wall,config\n# ") +
               encoding + QLatin1String(".\n") + hashKey;
    case PoolTarget::SpringXmlBean:
    case PoolTarget::TomcatJndiResource:
        break;
    }
    // Only the two XML targets get this far, so each choice below is between the bean and the
    // resource.
    const QString where = target == PoolTarget::SpringXmlBean
                              ? QStringLiteral("Add url, username and driverClassName properties")
                              : QStringLiteral("Add url, username and driverClassName attributes");
    const QString merge =
        target == PoolTarget::SpringXmlBean
            ? QStringLiteral("<property name=\"filters\" value=\"stat,wall,config\"/>")
            : QStringLiteral("filters=\"stat,wall,config\"");
    // One XML comment holds all the sentences, so no piece may contain two hyphens in a row, which
    // XML forbids there. The pieces come without a final full stop: with a key sentence, the
    // encoding advice gets ".\n" and the key sentence gets the closing one; without it, the advice
    // gets the closing one.
    return QStringLiteral("<!-- ") + where +
           QStringLiteral(": this snippet has none of them.\n     Filters you already have go in "
                          "the same list: ") +
           merge + QStringLiteral("\n     ") + encoding +
           (key.isEmpty() ? QString() : QStringLiteral(".\n     ") + key) +
           QStringLiteral(". -->\n");
}

} // namespace

QList<PoolTarget> poolTargets()
{
    // The list is written by hand, so a new PoolTarget must be added here as well as to the
    // switches.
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
    // Only the configuration is passed on, so a caller of this overload sees a failure as an empty
    // string, without the reason.
    return poolConfiguration(target, KeyPlace::ConfigFile, publicKey, encryptedPassword, {})
        .configuration;
}

// Each target's text side by side, so that the formats are read and compared in one place.
PoolConfigurationTexts poolConfiguration(PoolTarget target, KeyPlace place,
                                         const QString& publicKey, const QString& encryptedPassword,
                                         const QString& separateFile)
{
    // Every early return below sets problem and leaves configuration, apart and apartWhere empty,
    // so a caller never gets half a result.
    PoolConfigurationTexts texts;
    // Only Spring Boot fills the placeholder; the pool would take "${...}" for the key itself.
    if (!keyPlaces(target).contains(place)) {
        texts.problem = QStringLiteral("只有 Spring Boot 会用环境变量填写占位符。");
        return texts;
    }
    const KeyApartText apart = keyApartText(place, publicKey, encryptedPassword, separateFile);
    if (!apart.problem.isEmpty()) {
        texts.problem = apart.problem;
        return texts;
    }

    // What the config filter reads from the connection properties.
    QList<std::pair<QString, QString>> connectionEntries;
    // Always set at first, even for an empty encryptedPassword, which still gets its password
    // line. Only the separate file case clears it.
    Password password = encryptedPassword;
    const QString decrypt = QStringLiteral("config.decrypt");
    const QString key = QStringLiteral("config.decrypt.key");
    switch (place) {
    case KeyPlace::ConfigFile:
        connectionEntries = {{decrypt, QStringLiteral("true")}, {key, publicKey}};
        break;
    case KeyPlace::EnvironmentVariable:
        connectionEntries = {{decrypt, QStringLiteral("true")},
                             {key, QStringLiteral("${%1}").arg(QLatin1String(PublicKeyVariable))}};
        break;
    case KeyPlace::JvmOption:
        // Decryption is still switched on here; just the key entry is left out, since it comes
        // from the JVM option.
        connectionEntries = {{decrypt, QStringLiteral("true")}};
        break;
    case KeyPlace::SeparateFile:
        connectionEntries = {
            {QStringLiteral("config.file"), *configFileValue(separateFile, &texts.problem)}};
        // The password lives in the separate file now, and clearing it makes each writer skip its
        // line.
        password.reset();
        break;
    }
    // Nothing for a key with ';', which the pool would split.
    const std::optional<QString> connection = joinConnectionProperties(connectionEntries);
    if (!connection) {
        texts.problem = QStringLiteral("这组值无法写成此格式的配置。");
        return texts;
    }

    const QString comment = snippetComment(target, place);
    switch (target) {
    case PoolTarget::SpringBootProperties:
        texts.configuration = comment + springBootProperties(*connection, password);
        break;
    case PoolTarget::SpringBootYaml:
        texts.configuration = comment + springBootYaml(*connection, password);
        break;
    case PoolTarget::DruidProperties:
        texts.configuration = comment + druidProperties(*connection, password);
        break;
    case PoolTarget::SpringXmlBean:
    case PoolTarget::TomcatJndiResource: {
        // Escaping comes after joining because an XML entity ends in ';', the character the pool
        // splits on. The XML parser turns entities back into characters before the pool sees the
        // string.
        const std::optional<QString> xmlConnection = xmlEscaped(*connection);
        const Password xmlPassword = password ? xmlEscaped(*password) : Password();
        // An empty xmlPassword has two meanings: no password was to be written, which is fine, or
        // escaping failed. Testing password as well tells them apart, so a separate file is not
        // refused here.
        if (!xmlConnection || (password && !xmlPassword)) {
            texts.problem = QStringLiteral("这组值无法写成此格式的配置。");
            return texts;
        }
        texts.configuration = comment + (target == PoolTarget::SpringXmlBean
                                             ? springXmlBean(*xmlConnection, xmlPassword)
                                             : tomcatJndiResource(*xmlConnection, xmlPassword));
        break;
    }
    }
    // Copied only once the configuration is written, so the user is not given a key text to place
    // without the snippet that goes with it.
    texts.apart = apart.text;
    texts.apartWhere = apart.where;
    return texts;
}
