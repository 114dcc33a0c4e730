#pragma once

#include "JvmOptionLines.h"
#include "PoolConfigFile.h"
#include "PoolSettings.h"

// Where the pool's config filter found a setting it uses.
enum class SettingSource
{
    ConfigFile,    // the file config.file names
    Configuration, // the configuration itself: its password, its connection properties
    JvmOption,     // a -Ddruid.config.* option pasted beside it
    KeyApart,      // the key typed into 另给的公钥, standing for one the page cannot see
    PoolDefault,   // the public key every copy of the pool carries
};

// What the config filter decrypts with, each found where ConfigFilter looks, in its order; a
// value it finds empty counts as missing, as there:
//   password  config.file's; then the configuration's (its connection properties' password
//             before the data source's, PoolSettings)
//   switch    the connection properties' config.decrypt, config.file's, -Ddruid.config.decrypt
//   key       config.file's config.decrypt.key, the connection properties', then
//             -Ddruid.config.decrypt.key, the key given apart and the pool's default key
// The key given apart stands for what the page cannot see: the key in a config.file it cannot
// read, the value of a ${…} placeholder, a -D option that was not pasted.
struct ConfigFilterSettings
{
    std::optional<SettingEntry> password;
    SettingSource passwordSource = SettingSource::Configuration;
    // The switch tested, as written (the configuration's own when none has a text), and the
    // text tested.
    std::optional<SettingEntry> decryptSwitch;
    QString decryptSwitchText;
    SettingSource switchSource = SettingSource::Configuration;
    bool decryptOn = false;
    QString key;
    SettingSource keySource = SettingSource::PoolDefault;
    // The key found is a ${…} placeholder, held in key, and no key is given apart for it.
    bool keyPlaceholder = false;
    // config.file names a file the page cannot read, whose settings come first. Without a key
    // given apart, key is the one the filter takes should the file hold none.
    bool fileUnseen = false;
};

ConfigFilterSettings configFilterSettings(const PoolSettings& settings,
                                          const PoolSystemProperties& jvm,
                                          const PoolConfigFile* file, const QString& keyApart,
                                          const QString& defaultKey);
