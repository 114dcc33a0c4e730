#include "ConfigEdit.h"

#include "ConnectionProperties.h"
#include "KeyApartText.h"
#include "LineChanges.h"
#include "PropertiesEdit.h"
#include "XmlEdit.h"
#include "YamlEdit.h"

#include <memory>

namespace {

// Where one data source keeps what the edit changes, below its prefix.
struct DataSourceKeys
{
    SettingPath prefix;
    SettingPath password;
    // The starter's own fallback: spring.datasource.password when the druid one is missing.
    std::optional<SettingPath> fallbackPassword;
    SettingPath connection;
    std::optional<SettingPath> filterSwitch; // set to true
    std::optional<SettingPath> filters;      // config added to the list
    // The connection properties as a map, one setting each, rather than one text.
    bool connectionMap = false;
    // The starter's filters: config listed there makes a config filter already, and a second
    // from the switch would decrypt the password again.
    std::optional<SettingPath> listedFilters;
    // The starter's other way to give them: a map, which its text replaces whole when both
    // are given. Edited when it is there and the text is not, so its other entries stay.
    std::optional<SettingPath> connectMap;
};

struct PoolDataSource
{
    ConfigDataSource shown;
    DataSourceKeys keys;
};

const QString Spring = QStringLiteral("spring");
const QString DataSourceElement = QStringLiteral("datasource");

DataSourceKeys starterKeys()
{
    return {
        {Spring, DataSourceElement, QStringLiteral("druid")},
        {QStringLiteral("password")},
        SettingPath{Spring, DataSourceElement, QStringLiteral("password")},
        {QStringLiteral("connection-properties")},
        SettingPath{QStringLiteral("filter"), QStringLiteral("config"), QStringLiteral("enabled")},
        std::nullopt,
        false,
        SettingPath{QStringLiteral("filters")},
        SettingPath{QStringLiteral("connect-properties")}};
}

// dynamic-datasource keeps the password beside url and username, and hands what is under
// druid to the pool as the pool's own properties. Its connection-properties is a Properties,
// which Spring fills from a map; a text would be read as a properties file, not split at ';'.
DataSourceKeys dynamicKeys(const QString& name)
{
    return {{Spring, DataSourceElement, QStringLiteral("dynamic"), DataSourceElement, name},
            {QStringLiteral("password")},
            std::nullopt,
            {QStringLiteral("druid"), QStringLiteral("connection-properties")},
            std::nullopt,
            SettingPath{QStringLiteral("druid"), QStringLiteral("filters")},
            true,
            std::nullopt,
            std::nullopt};
}

// DruidDataSourceFactory, a Spring bean and a Tomcat Resource use the pool's own names.
DataSourceKeys poolKeys()
{
    DataSourceKeys keys;
    keys.password = {QStringLiteral("password")};
    keys.connection = {QStringLiteral("connectionProperties")};
    keys.filters = SettingPath{QStringLiteral("filters")};
    return keys;
}

QString noDataSource()
{
    return QStringLiteral("这份配置里没有找到连接池的数据源");
}

// The data sources a properties or YAML text configures.
QList<PoolDataSource> springDataSources(const SettingsEditor& editor, ConfigFormat format)
{
    QList<PoolDataSource> found;
    const QList<ConfigDataSource> starter =
        editor.children({Spring, DataSourceElement, QStringLiteral("druid")});
    const QList<ConfigDataSource> spring = editor.children({Spring, DataSourceElement});
    const std::optional<QString> type =
        editor.value({Spring, DataSourceElement, QStringLiteral("type")});
    if (!starter.isEmpty()) {
        found.append(
            {{QStringLiteral("spring.datasource.druid"), starter.front().line}, starterKeys()});
    } else if (type && type->contains(QLatin1String("DruidDataSource"))) {
        found.append({{QStringLiteral("spring.datasource"), spring.front().line}, starterKeys()});
    }
    for (const ConfigDataSource& dynamic : editor.children(
             {Spring, DataSourceElement, QStringLiteral("dynamic"), DataSourceElement})) {
        found.append(
            {{QStringLiteral("spring.datasource.dynamic.datasource.") + dynamic.name, dynamic.line},
             dynamicKeys(dynamic.name)});
    }
    if (format != ConfigFormat::Properties || !found.isEmpty() || !spring.isEmpty())
        return found;
    // A file for DruidDataSourceFactory: the pool's own names at the top.
    for (const ConfigDataSource& setting : editor.children({})) {
        for (const char* name : {"url", "username", "password", "driverClassName", "filters"}) {
            if (sameElement(setting.name, QString::fromLatin1(name))) {
                found.append(
                    {{QStringLiteral("DruidDataSourceFactory"), setting.line}, poolKeys()});
                return found;
            }
        }
    }
    return found;
}

std::unique_ptr<SettingsEditor> springEditor(const QString& text, ConfigFormat format,
                                             QString* error, const CheckStop* stop)
{
    return format == ConfigFormat::Properties ? propertiesEditor(text, error, stop)
                                              : yamlEditor(text, error, stop);
}

QList<PoolDataSource> poolDataSources(const QString& text, ConfigFormat format, QString* error,
                                      const CheckStop* stop)
{
    QList<PoolDataSource> found;
    if (format == ConfigFormat::SpringXml || format == ConfigFormat::TomcatXml) {
        const std::optional<QList<ConfigDataSource>> listed =
            xmlDataSources(text, format, error, stop);
        if (!listed)
            return {};
        for (const ConfigDataSource& dataSource : *listed)
            found.append({dataSource, poolKeys()});
    } else {
        const std::unique_ptr<SettingsEditor> editor = springEditor(text, format, error, stop);
        if (!editor)
            return {};
        found = springDataSources(*editor, format);
    }
    if (found.isEmpty() && error->isEmpty())
        *error = noDataSource();
    return found;
}

bool listsConfig(const QString& filters)
{
    for (const QString& name : filters.split(QLatin1Char(','))) {
        if (name.trimmed() == QLatin1String("config"))
            return true;
    }
    return false;
}

// The connection properties the config filter is to read, for the place the key is kept, as
// PoolConfiguration writes them.
std::optional<QList<std::pair<QString, QString>>> decryptEntries(const ConfigEditValues& values,
                                                                 QString* problem)
{
    const QString decrypt = QStringLiteral("config.decrypt");
    const QString key = QStringLiteral("config.decrypt.key");
    switch (values.place) {
    case KeyPlace::ConfigFile:
        return QList<std::pair<QString, QString>>{{decrypt, QStringLiteral("true")},
                                                  {key, values.publicKey}};
    case KeyPlace::EnvironmentVariable:
        return QList<std::pair<QString, QString>>{
            {decrypt, QStringLiteral("true")},
            {key, QStringLiteral("${%1}").arg(QLatin1String(PublicKeyVariable))}};
    case KeyPlace::JvmOption:
        return QList<std::pair<QString, QString>>{{decrypt, QStringLiteral("true")}};
    case KeyPlace::SeparateFile: {
        const std::optional<QString> file = configFileValue(values.separateFile, problem);
        if (!file)
            return std::nullopt;
        return QList<std::pair<QString, QString>>{{QStringLiteral("config.file"), *file}};
    }
    }
    return std::nullopt;
}

// What the edit puts in place of among the connection properties: the old decrypt settings,
// and a password there, which the config filter would take before the data source's.
const QStringList ReplacedConnectionKeys{QStringLiteral("config.decrypt"),
                                         QStringLiteral("config.decrypt.key"),
                                         QStringLiteral("config.file"), QStringLiteral("password")};

using ConnectionEntries = QList<std::pair<QString, QString>>;

// The connection properties as one text, split as the pool splits it: the other entries kept,
// the decrypt entries after them.
bool setConnectionText(SettingsEditor& editor, const DataSourceKeys& keys,
                       const ConnectionEntries& decrypt, QString* problem)
{
    const SettingPath path = keys.prefix + keys.connection;
    ConnectionEntries connection;
    for (const SettingEntry& entry :
         splitConnectionProperties(editor.value(path).value_or(QString()))) {
        if (!ReplacedConnectionKeys.contains(entry.key))
            connection.append({entry.key, entry.value});
    }
    connection += decrypt;
    const std::optional<QString> joined = joinConnectionProperties(connection);
    if (!joined) {
        *problem = QStringLiteral("连接属性里有含 ';' 的值，无法与新的设置合在一起");
        return false;
    }
    return editor.set(path, *joined, SettingValueKind::Text, keys.prefix);
}

// The connection properties as a map: each decrypt entry set, the old ones not set removed.
// A text where the map belongs is left to the user: Spring reads it as lines of a properties
// file, which a map written beside it would not replace but clash with.
bool setConnectionMap(SettingsEditor& editor, const DataSourceKeys& keys, const SettingPath& path,
                      const ConnectionEntries& decrypt, QString* problem)
{
    if (editor.value(path)) {
        *problem = QStringLiteral("%1 写成了一行文本：请先改成逐项的映射（每行一个“名称: 值”），"
                                  "再写入")
                       .arg(path.join(QLatin1Char('.')));
        return false;
    }
    QStringList set;
    for (const auto& entry : decrypt)
        set.append(entry.first);
    for (const QString& key : ReplacedConnectionKeys) {
        if (!set.contains(key) && !editor.remove(path + QStringList{key}))
            return false;
    }
    for (const auto& [key, value] : decrypt) {
        if (!editor.set(path + QStringList{key}, value, SettingValueKind::Text, keys.prefix))
            return false;
    }
    return true;
}

// The changes to one data source. A password among the connection properties is dropped with
// the old decrypt settings: the config filter would take it before the data source's.
bool editDataSource(SettingsEditor& editor, const DataSourceKeys& keys,
                    const ConfigEditValues& values, QString* problem)
{
    const std::optional<QList<std::pair<QString, QString>>> decrypt =
        decryptEntries(values, problem);
    if (!decrypt)
        return false;

    SettingPath password = keys.prefix + keys.password;
    if (!editor.value(password) && keys.fallbackPassword && editor.value(*keys.fallbackPassword))
        password = *keys.fallbackPassword;
    // With the separate file, its password wins anyway (ConfigFilter.decrypt reads it first);
    // the one here goes so that no plain password is left beside the encrypted one.
    const bool passwordDone =
        values.place == KeyPlace::SeparateFile
            ? editor.remove(password)
            : editor.set(password, values.encryptedPassword, SettingValueKind::Text, keys.prefix);
    if (!passwordDone)
        return false;

    const bool connectMapOnly = keys.connectMap && !editor.value(keys.prefix + keys.connection) &&
                                !editor.children(keys.prefix + *keys.connectMap).isEmpty();
    const bool connectionDone =
        keys.connectionMap
            ? setConnectionMap(editor, keys, keys.prefix + keys.connection, *decrypt, problem)
        : connectMapOnly
            ? setConnectionMap(editor, keys, keys.prefix + *keys.connectMap, *decrypt, problem)
            : setConnectionText(editor, keys, *decrypt, problem);
    if (!connectionDone)
        return false;

    if (keys.filterSwitch) {
        const SettingPath switchPath = keys.prefix + *keys.filterSwitch;
        const bool listed =
            keys.listedFilters &&
            listsConfig(editor.value(keys.prefix + *keys.listedFilters).value_or(QString()));
        // Listed, the filter is on: a switch on too would make a second one.
        if (!listed &&
            !editor.set(switchPath, QStringLiteral("true"), SettingValueKind::Boolean, keys.prefix))
            return false;
        if (listed && editor.value(switchPath) &&
            !editor.set(switchPath, QStringLiteral("false"), SettingValueKind::Boolean,
                        keys.prefix))
            return false;
    }
    if (keys.filters) {
        const SettingPath filtersPath = keys.prefix + *keys.filters;
        const QString filters = editor.value(filtersPath).value_or(QString());
        if (!listsConfig(filters)) {
            const QString listed = filters.trimmed().isEmpty()
                                       ? QStringLiteral("config")
                                       : filters + QStringLiteral(",config");
            if (!editor.set(filtersPath, listed, SettingValueKind::Text, keys.prefix))
                return false;
        }
    }
    return true;
}

} // namespace

QList<ConfigDataSource> configDataSources(const QString& text, ConfigFormat format, QString* error,
                                          const CheckStop* stop)
{
    QList<ConfigDataSource> shown;
    for (const PoolDataSource& dataSource : poolDataSources(text, format, error, stop))
        shown.append(dataSource.shown);
    return shown;
}

ConfigEdit editConfiguration(const QString& text, ConfigFormat format, int dataSourceIndex,
                             const ConfigEditValues& values, const CheckStop* stop)
{
    ConfigEdit edit;
    const QList<PoolDataSource> dataSources = poolDataSources(text, format, &edit.problem, stop);
    if (dataSources.isEmpty())
        return edit;
    if (dataSourceIndex < 0 || dataSourceIndex >= dataSources.size()) {
        edit.problem = noDataSource();
        return edit;
    }
    const bool xml = format == ConfigFormat::SpringXml || format == ConfigFormat::TomcatXml;
    const std::unique_ptr<SettingsEditor> editor =
        xml ? xmlEditor(text, format, dataSourceIndex, &edit.problem, stop)
            : springEditor(text, format, &edit.problem, stop);
    if (!editor)
        return edit;
    if (!editDataSource(*editor, dataSources[dataSourceIndex].keys, values, &edit.problem)) {
        if (edit.problem.isEmpty())
            edit.problem = editor->problem;
        return edit;
    }
    const std::optional<TextReplacements> ordered = orderedReplacements(editor->replacements());
    if (!ordered) {
        edit.problem = QStringLiteral("这份配置的写法无法就地修改");
        return edit;
    }
    if (stopRequested(stop)) {
        edit.problem = checkStopped();
        return edit;
    }
    edit.text = replaced(text, *ordered);
    edit.changes = lineChanges(text, *ordered);
    return edit;
}
