#pragma once

#include "CheckStop.h"
#include "ConfigFormat.h"
#include "SettingEntry.h"

#include <QStringList>

#include <optional>

// What the pool takes from a configuration for its config filter, found the way the pool and
// its Spring Boot starter find it.
struct PoolSettings
{
    // The (encrypted) password the config filter takes: a password among the connection
    // properties when it is not empty, else the data source's.
    std::optional<SettingEntry> password;
    bool filterOn = false; // the config filter is switched on
    // config.decrypt among the connection properties as written, and the text the pool's
    // getProperty gives for it (Spring Boot binds a YAML Boolean in a connect-properties map
    // as "true" or "false", a null as "").
    std::optional<SettingEntry> decryptSwitch;
    QString decryptSwitchText;
    bool decryptOn = false;          // the switch is on: Boolean.valueOf(that text)
    std::optional<SettingEntry> key; // config.decrypt.key among them
    bool keyFileNamed = false;       // config.decrypt.keyFile or .x509File appears somewhere
    // config.file among the connection properties, as getProperty gives it: the filter reads
    // more settings from that file.
    std::optional<QString> configFile;
    // YAML: settings Spring Boot 3 reads otherwise than 2.7, which the reading follows, each as
    // "name: what 3 does".
    QStringList boot3Differences;
    // A setting under the starter's connection-properties, as in a map: Spring Boot binds that
    // name only as one text, so the pool never sees it (the first such key, in full).
    std::optional<QString> unboundConnectionKey;

    // Where things are written, for findings that point at them (1-based; 0 when not given):
    // the filters or filter switch setting in force, the last setting of connection properties,
    // the first key file named, the unbound key.
    int filterLine = 0;
    int connectionLine = 0;
    int keyFileLine = 0;
    int unboundConnectionKeyLine = 0;
    // Something the pool's config filter reads is set: a password, filters or the starter's
    // filter switch, connection properties.
    bool anyPoolSetting = false;
};

// The settings in a configuration text of the given format. The starter's keys are bound
// loosely as Spring Boot binds them (connection-properties, connectionProperties,
// connection_properties; spring.datasource.password when the druid one is missing); the
// pool's connection properties are split at ';' and each at its first '=', as the pool splits
// them, or read as a map when the file gives them so. The starter's connect-properties map
// takes keys dotted (connect-properties.config.decrypt) or in brackets
// (connect-properties[config.decrypt], connect-properties.[config.decrypt]) alike, and a
// connection-properties text replaces all of it, as the starter's binding does. Nothing, with the
// reason in *error (a whole line for the user), when the text cannot be read in that format or
// passes a reading bound, or when *stop asks the reading to give up.
std::optional<PoolSettings> readPoolSettings(const QString& text, ConfigFormat format,
                                             QString* error, const CheckStop* stop = nullptr);
