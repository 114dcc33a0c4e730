#include "PoolSettings.h"

#include "ConnectionProperties.h"
#include "JavaProperties.h"
#include "ReadLimits.h"
#include "XmlDataSource.h"
#include "YamlEntries.h"

#include <QStringList>

namespace {

// Spring Boot compares names without case, dashes or underscores.
QString canonical(QStringView element)
{
    QString name;
    for (const QChar c : element) {
        if (c != u'-' && c != u'_')
            name += c.toLower();
    }
    return name;
}

// The rest of the key after the given canonical elements, or nothing when it does not start
// with them. An element in brackets ([config.decrypt]) is one element, kept as written, with
// or without a dot before it (connect-properties[config.decrypt] binds as well).
std::optional<QString> afterPrefix(const QString& key, const QStringList& elements)
{
    qsizetype at = 0;
    for (const QString& element : elements) {
        if (at >= key.size())
            return std::nullopt;
        qsizetype end = at;
        while (end < key.size() && key[end] != u'.' && key[end] != u'[')
            ++end;
        if (canonical(QStringView(key).mid(at, end - at)) != element)
            return std::nullopt;
        at = end < key.size() && key[end] == u'.' ? end + 1 : end;
    }
    if (at >= key.size())
        return QString();
    QString rest = key.mid(at);
    if (rest.startsWith(QLatin1Char('[')) && rest.endsWith(QLatin1Char(']')))
        rest = rest.mid(1, rest.size() - 2);
    return rest;
}

const SettingEntry* lastEntry(const SettingEntries& entries, const QStringList& elements)
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const std::optional<QString> rest = afterPrefix(it->key, elements);
        if (rest && rest->isEmpty())
            return &*it;
    }
    return nullptr;
}

const SettingEntry* lastExact(const SettingEntries& entries, const QString& key)
{
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->key == key)
            return &*it;
    }
    return nullptr;
}

// A Properties value given as text: Spring turns it into Properties with Properties.load.
// False past the bound on settings.
bool loadConnectProperties(const QString& text, SettingEntries* properties,
                           const CheckStop* stop)
{
    bool tooMany = false;
    if (const std::optional<PropertyEntries> loaded = loadJavaProperties(text, &tooMany, stop)) {
        for (const auto& [key, value] : *loaded)
            properties->append({key, value});
    }
    return !tooMany && properties->size() <= SettingCountLimit;
}

bool listsConfigFilter(const QString& filters)
{
    for (const QString& name : filters.split(QLatin1Char(','))) {
        if (name.trimmed() == QLatin1String("config"))
            return true;
    }
    return false;
}

bool isTrue(const SettingEntry* entry)
{
    return entry && entry->value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

struct Names
{
    QStringList password;
    QStringList fallbackPassword;
    QStringList filters;
    QStringList filterEnabled;
    QStringList connectionProperties; // a String: split as the pool splits it
    QStringList connectProperties;    // a Properties: text loaded, or a map
};

// The starter binds spring.datasource.druid.*; the factory, Tomcat and Spring beans use the
// pool's own property names.
Names names(bool starter)
{
    const QStringList druid{QStringLiteral("spring"), QStringLiteral("datasource"),
                            QStringLiteral("druid")};
    if (starter)
        return {
            druid + QStringList{QStringLiteral("password")},
            {QStringLiteral("spring"), QStringLiteral("datasource"), QStringLiteral("password")},
            druid + QStringList{QStringLiteral("filters")},
            druid + QStringList{QStringLiteral("filter"), QStringLiteral("config"),
                                QStringLiteral("enabled")},
            druid + QStringList{QStringLiteral("connectionproperties")},
            druid + QStringList{QStringLiteral("connectproperties")}};
    return {{QStringLiteral("password")},
            {},
            {QStringLiteral("filters")},
            {},
            {QStringLiteral("connectionproperties")},
            {QStringLiteral("connectproperties")}};
}

std::optional<SettingEntries> entriesOf(const QString& text, ConfigFormat format, QString* error,
                                        const CheckStop* stop)
{
    switch (format) {
    case ConfigFormat::Properties: {
        bool tooMany = false;
        const std::optional<PropertyEntries> loaded = loadJavaProperties(text, &tooMany, stop);
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        if (tooMany) {
            *error = tooManySettings();
            return std::nullopt;
        }
        if (!loaded) {
            *error = QStringLiteral("读不懂这份配置：含有格式错误的 \\uXXXX 转义，Java 无法读取");
            return std::nullopt;
        }
        SettingEntries entries;
        for (const auto& [key, value] : *loaded)
            entries.append({key, value});
        return entries;
    }
    case ConfigFormat::Yaml:
        return yamlEntries(text, error, stop);
    case ConfigFormat::SpringXml:
    case ConfigFormat::TomcatXml:
        return xmlDataSourceEntries(text, format, error, stop);
    }
    return std::nullopt;
}

} // namespace

std::optional<PoolSettings> readPoolSettings(const QString& text, ConfigFormat format,
                                             QString* error, const CheckStop* stop)
{
    const std::optional<SettingEntries> entries = entriesOf(text, format, error, stop);
    if (!entries)
        return std::nullopt;

    bool starter = false;
    for (const SettingEntry& entry : *entries) {
        if (afterPrefix(entry.key, {QStringLiteral("spring"), QStringLiteral("datasource")}))
            starter = true;
    }
    const Names name = names(starter);

    // The connection properties in the order the file gives them; the last of a key wins.
    SettingEntries connection;
    for (const SettingEntry& entry : *entries) {
        const std::optional<QString> string = afterPrefix(entry.key, name.connectionProperties);
        const std::optional<QString> properties = afterPrefix(entry.key, name.connectProperties);
        bool withinBound = true;
        if (string && string->isEmpty())
            connection += splitConnectionProperties(entry.value);
        else if (properties && properties->isEmpty())
            withinBound = loadConnectProperties(entry.value, &connection, stop);
        else if (string)
            connection.append({*string, entry.value, entry.isText});
        else if (properties)
            connection.append({*properties, entry.value, entry.isText});
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        if (!withinBound || connection.size() > SettingCountLimit) {
            *error = tooManySettings();
            return std::nullopt;
        }
    }

    PoolSettings settings;
    const SettingEntry* password = lastEntry(*entries, name.password);
    if (!password && !name.fallbackPassword.isEmpty())
        password = lastEntry(*entries, name.fallbackPassword);
    // The config filter takes the password from the connection properties when none is set.
    if (!password || password->value.isEmpty()) {
        if (const SettingEntry* fromConnection = lastExact(connection, QStringLiteral("password")))
            password = fromConnection;
    }
    if (password)
        settings.password = *password;

    const SettingEntry* filters = lastEntry(*entries, name.filters);
    settings.filterOn =
        (filters && listsConfigFilter(filters->value)) ||
        (!name.filterEnabled.isEmpty() && isTrue(lastEntry(*entries, name.filterEnabled))) ||
        lastExact(*entries, QString::fromLatin1(ConfigFilterBeanKey));

    if (const SettingEntry* decrypt = lastExact(connection, QStringLiteral("config.decrypt")))
        settings.decryptSwitch = *decrypt;
    if (const SettingEntry* key = lastExact(connection, QStringLiteral("config.decrypt.key")))
        settings.key = *key;
    for (const SettingEntries* list :
         {&*entries, static_cast<const SettingEntries*>(&connection)}) {
        for (const SettingEntry& entry : *list) {
            settings.keyFileNamed |=
                entry.key.endsWith(QLatin1String("config.decrypt.keyFile"), Qt::CaseInsensitive) ||
                entry.key.endsWith(QLatin1String("config.decrypt.x509File"), Qt::CaseInsensitive);
        }
    }
    settings.configFileNamed = lastExact(connection, QStringLiteral("config.file"));
    return settings;
}
