#include "PoolSettings.h"

#include "ConnectionProperties.h"
#include "JavaProperties.h"
#include "ReadLimits.h"
#include "XmlDataSource.h"
#include "YamlEntries.h"
#include "YamlScalarType.h"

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

// The rest of the key after the given canonical elements, as written, or nothing when it does
// not start with them. The rest may follow a dot or start with a bracket
// (connect-properties[config.decrypt]).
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
    return key.mid(at);
}

// The key of a map entry below the map's name, as Spring Boot makes it: the elements joined
// with '.', an element in brackets taken whole without them, the case kept. So
// config.decrypt, [config.decrypt] and config[decrypt] are all config.decrypt.
QString mapKey(const QString& rest)
{
    QStringList elements;
    qsizetype at = 0;
    while (at < rest.size()) {
        qsizetype end;
        if (rest[at] == u'[') {
            end = rest.indexOf(u']', at + 1);
            if (end < 0) {
                elements.append(rest.mid(at));
                break;
            }
            elements.append(rest.mid(at + 1, end - at - 1));
            ++end;
        } else {
            end = at;
            while (end < rest.size() && rest[end] != u'.' && rest[end] != u'[')
                ++end;
            elements.append(rest.mid(at, end - at));
        }
        at = end < rest.size() && rest[end] == u'.' ? end + 1 : end;
    }
    return elements.join(QLatin1Char('.'));
}

// The text Spring Boot makes of a value it binds to text (a Properties entry, or a property a
// condition reads): a YAML Boolean becomes "true" or "false", a null "". A number keeps its
// written form here, which for config.decrypt is off whatever Java writes of it.
QString boundText(const SettingEntry& entry)
{
    if (entry.isText)
        return entry.value;
    QStringView value = entry.value;
    // The page's YAML reader gives a tagged scalar its full tag in front.
    const QLatin1String booleanTag("tag:yaml.org,2002:bool:");
    if (value.startsWith(booleanTag))
        value = value.mid(booleanTag.size());
    switch (resolvePlainScalar(value)) {
    case YamlScalarType::Bool:
        return QStringList{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on")}
                       .contains(value, Qt::CaseInsensitive)
                   ? QStringLiteral("true")
                   : QStringLiteral("false");
    case YamlScalarType::Null:
        return QString();
    default:
        return entry.value;
    }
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

// A connection property: its key as the pool's Properties holds it, its value as written (under
// the key of the setting it came from), and the text getProperty gives for it.
struct ConnectionProperty
{
    QString key;
    SettingEntry written;
    QString text;
};

using ConnectionProperties = QList<ConnectionProperty>;

const ConnectionProperty* lastProperty(const ConnectionProperties& properties, const QString& key)
{
    for (auto it = properties.crbegin(); it != properties.crend(); ++it) {
        if (it->key == key)
            return &*it;
    }
    return nullptr;
}

void appendSplit(const SettingEntry& entry, ConnectionProperties* properties)
{
    for (const SettingEntry& split : splitConnectionProperties(entry.value))
        properties->append({split.key, {entry.key, split.value, true, entry.line}, split.value});
}

// A Properties value given as text: Spring turns it into Properties with Properties.load.
// False past the bound on settings.
bool loadConnectProperties(const SettingEntry& entry, ConnectionProperties* properties,
                           const CheckStop* stop)
{
    bool tooMany = false;
    if (const std::optional<PropertyEntries> loaded =
            loadJavaProperties(entry.value, &tooMany, stop)) {
        for (const auto& [key, value] : *loaded)
            properties->append({key, {entry.key, value, true, entry.line}, value});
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

// The starter makes its config filter when filter.config.enabled is given and is not "false"
// in some case (@ConditionalOnProperty with no value to match): also when it is empty or the
// text "no". A bare YAML no or off is the Boolean false, so it is off.
bool enabledAsTheStarterReadsIt(const SettingEntry* entry)
{
    return entry && boundText(*entry).compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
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
                                        const CheckStop* stop, YamlBootDifferences* differences)
{
    switch (format) {
    case ConfigFormat::Properties: {
        bool tooMany = false;
        QList<int> lines;
        const std::optional<PropertyEntries> loaded =
            loadJavaProperties(text, &tooMany, stop, &lines);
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
        for (qsizetype i = 0; i < loaded->size(); ++i)
            entries.append({(*loaded)[i].first, (*loaded)[i].second, true, lines.value(i)});
        return entries;
    }
    case ConfigFormat::Yaml:
        return yamlEntries(text, error, stop, differences);
    case ConfigFormat::SpringXml:
    case ConfigFormat::TomcatXml:
        return xmlDataSourceEntries(text, format, error, stop);
    }
    return std::nullopt;
}

// The connection properties in the order the file gives them; the last of a key wins. The
// starter binds its connection-properties text after the connect-properties map, and the text
// replaces the map whole; a map below connection-properties is not bound at all.
struct ConnectionReading
{
    ConnectionProperties properties;
    std::optional<QString> unboundKey;
    int unboundKeyLine = 0;
    int lastLine = 0; // of the last setting of connection properties
};

// Nothing, with the reason in *error, past the bound on settings or when *stop asks to give up.
std::optional<ConnectionReading> readConnectionProperties(const SettingEntries& entries,
                                                          const Names& name, bool starter,
                                                          QString* error, const CheckStop* stop)
{
    ConnectionReading reading;
    ConnectionProperties& connection = reading.properties;
    ConnectionProperties connectionText;
    bool textGiven = false;
    for (const SettingEntry& entry : entries) {
        const std::optional<QString> string = afterPrefix(entry.key, name.connectionProperties);
        const std::optional<QString> properties = afterPrefix(entry.key, name.connectProperties);
        bool withinBound = true;
        if (string && string->isEmpty() && starter) {
            connectionText.clear();
            appendSplit(entry, &connectionText);
            textGiven = true;
        } else if (string && string->isEmpty()) {
            appendSplit(entry, &connection);
        } else if (properties && properties->isEmpty()) {
            withinBound = loadConnectProperties(entry, &connection, stop);
        } else if (string && starter) {
            if (!reading.unboundKey) {
                reading.unboundKey = entry.key;
                reading.unboundKeyLine = entry.line;
            }
        } else if (string) {
            connection.append({mapKey(*string), entry, entry.value});
        } else if (properties) {
            connection.append({mapKey(*properties), entry, boundText(entry)});
        }
        if (string || properties)
            reading.lastLine = entry.line;
        if (stopRequested(stop)) {
            *error = checkStopped();
            return std::nullopt;
        }
        if (!withinBound || connection.size() + connectionText.size() > SettingCountLimit) {
            *error = tooManySettings();
            return std::nullopt;
        }
    }
    if (textGiven)
        connection = connectionText;
    return reading;
}

// Whether the config filter is on, and the line of the setting that turns it on, else of the
// one that leaves it off.
void readFilterSwitch(const SettingEntries& entries, const Names& name, PoolSettings* settings)
{
    const SettingEntry* filters = lastEntry(entries, name.filters);
    const SettingEntry* filterEnabled =
        name.filterEnabled.isEmpty() ? nullptr : lastEntry(entries, name.filterEnabled);
    const SettingEntry* filterBean = lastExact(entries, QString::fromLatin1(ConfigFilterBeanKey));
    const bool listed = filters && listsConfigFilter(filters->value);
    settings->filterOn = listed || enabledAsTheStarterReadsIt(filterEnabled) || filterBean;
    for (const SettingEntry* entry : {filterBean, filterEnabled, filters}) {
        if (entry && !settings->filterLine)
            settings->filterLine = entry->line;
    }
    if (listed)
        settings->filterLine = filters->line;
    settings->anyPoolSetting |= filters || filterEnabled || filterBean;
}

// config.decrypt.keyFile or .x509File, anywhere: the first one named.
void findKeyFile(const SettingEntries& entries, const ConnectionProperties& connection,
                 PoolSettings* settings)
{
    const auto namesKeyFile = [](const QString& key) {
        return key.endsWith(QLatin1String("config.decrypt.keyFile"), Qt::CaseInsensitive) ||
               key.endsWith(QLatin1String("config.decrypt.x509File"), Qt::CaseInsensitive);
    };
    const auto found = [settings](int line) {
        if (!settings->keyFileNamed) {
            settings->keyFileNamed = true;
            settings->keyFileLine = line;
        }
    };
    for (const SettingEntry& entry : entries) {
        if (namesKeyFile(entry.key))
            found(entry.line);
    }
    for (const ConnectionProperty& property : connection) {
        if (namesKeyFile(property.key))
            found(property.written.line);
    }
}

} // namespace

std::optional<PoolSettings> readPoolSettings(const QString& text, ConfigFormat format,
                                             QString* error, const CheckStop* stop)
{
    YamlBootDifferences differences;
    const std::optional<SettingEntries> entries =
        entriesOf(text, format, error, stop, &differences);
    if (!entries)
        return std::nullopt;

    bool starter = false;
    for (const SettingEntry& entry : *entries) {
        if (afterPrefix(entry.key, {QStringLiteral("spring"), QStringLiteral("datasource")}))
            starter = true;
    }
    const Names name = names(starter);
    const std::optional<ConnectionReading> reading =
        readConnectionProperties(*entries, name, starter, error, stop);
    if (!reading)
        return std::nullopt;
    const ConnectionProperties& connection = reading->properties;

    PoolSettings settings;
    const SettingEntry* password = lastEntry(*entries, name.password);
    if (!password && !name.fallbackPassword.isEmpty())
        password = lastEntry(*entries, name.fallbackPassword);
    if (password)
        settings.password = *password;
    // The config filter takes the connection properties' password before the data source's.
    const ConnectionProperty* fromConnection = lastProperty(connection, QStringLiteral("password"));
    if (fromConnection && (!fromConnection->text.isEmpty() || !password))
        settings.password = SettingEntry{fromConnection->written.key, fromConnection->text, true,
                                         fromConnection->written.line};

    readFilterSwitch(*entries, name, &settings);
    settings.connectionLine = reading->lastLine;
    settings.unboundConnectionKey = reading->unboundKey;
    settings.unboundConnectionKeyLine = reading->unboundKeyLine;
    settings.anyPoolSetting |=
        password || reading->lastLine || !connection.isEmpty() || reading->unboundKey;

    if (const ConnectionProperty* decrypt =
            lastProperty(connection, QStringLiteral("config.decrypt"))) {
        settings.decryptSwitch = decrypt->written;
        settings.decryptSwitchText = decrypt->text;
        settings.decryptOn = decrypt->text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    if (const ConnectionProperty* key =
            lastProperty(connection, QStringLiteral("config.decrypt.key")))
        settings.key = SettingEntry{key->written.key, key->text, true, key->written.line};
    findKeyFile(*entries, connection, &settings);
    if (const ConnectionProperty* configFile =
            lastProperty(connection, QStringLiteral("config.file")))
        settings.configFile = configFile->text;
    for (const YamlBootDifference& difference : differences) {
        if (difference.entry >= 0 && difference.entry < entries->size())
            settings.boot3Differences.append((*entries)[difference.entry].key +
                                             QStringLiteral("：") + difference.note);
    }
    return settings;
}
