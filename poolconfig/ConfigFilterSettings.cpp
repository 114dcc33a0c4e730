/*
 * Settles which password, decrypt switch and key the filter works with when several places offer
 * one, and records the source beside each value. It reads no file itself: checkConfiguration loads
 * config.file first and passes it in, or passes null when there is none to consult. fileValue
 * gives nothing for a null or unread file, so the fallbacks then run without a test of their own.
 */
#include "ConfigFilterSettings.h"

#include "SpringPlaceholder.h"

namespace {

// What Properties.getProperty gives for the key in a file: the last entry of it.
std::optional<QString> fileValue(const PoolConfigFile* file, QLatin1String key)
{
    if (!file || file->outcome != PoolConfigFile::Outcome::Read)
        return std::nullopt;
    // Walked from the end, so of password=a and a later password=b, b is found. A last entry that
    // is empty is returned as such; the earlier one does not come back.
    for (auto it = file->entries.crbegin(); it != file->entries.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return std::nullopt;
}

bool given(const std::optional<QString>& value)
{
    // Present but empty counts as absent, which sends the caller on to the next source.
    return value && !value->isEmpty();
}

} // namespace

// The filter's order for each setting, written out in that order: splitting it would hide it.
ConfigFilterSettings configFilterSettings(const PoolSettings& settings,
                                          const PoolSystemProperties& jvm,
                                          const PoolConfigFile* file, const QString& keyApart,
                                          const QString& defaultKey)
{
    ConfigFilterSettings used;
    used.fileUnseen = file && file->outcome == PoolConfigFile::Outcome::NotSeen;

    const QLatin1String passwordKey("password");
    if (const std::optional<QString> password = fileValue(file, passwordKey); given(password)) {
        used.password = SettingEntry{passwordKey, *password};
        used.passwordSource = SettingSource::ConfigFile;
    } else {
        used.password = settings.password;
    }

    const QLatin1String switchKey("config.decrypt");
    const std::optional<QString> fileSwitch = fileValue(file, switchKey);
    used.decryptSwitch = settings.decryptSwitch;
    used.decryptSwitchText = settings.decryptSwitchText;
    // A switch with a text in the configuration ends the search, even when it is off:
    // config.decrypt=false there wins over true in the file or the JVM option.
    if (!settings.decryptSwitch || settings.decryptSwitchText.isEmpty()) {
        if (given(fileSwitch)) {
            used.decryptSwitch = SettingEntry{switchKey, *fileSwitch};
            used.decryptSwitchText = *fileSwitch;
            used.switchSource = SettingSource::ConfigFile;
        } else if (given(jvm.decryptSwitch)) {
            used.decryptSwitch =
                SettingEntry{QStringLiteral("-Ddruid.config.decrypt"), *jvm.decryptSwitch};
            used.decryptSwitchText = *jvm.decryptSwitch;
            used.switchSource = SettingSource::JvmOption;
        }
    }
    // Boolean.valueOf: "true" in any case, nothing else.
    used.decryptOn =
        used.decryptSwitchText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;

    const QString apart = keyApart.trimmed();
    // Used for keys from the configuration and the JVM option, where a placeholder may stand. The
    // key given apart replaces only a placeholder here, never a literal key; without one the
    // placeholder is kept and flagged.
    const auto take = [&used, &apart](const QString& key, SettingSource source) {
        if (holdsPlaceholder(key) && !apart.isEmpty()) {
            used.key = apart;
            used.keySource = SettingSource::KeyApart;
            return;
        }
        used.key = key;
        used.keySource = source;
        used.keyPlaceholder = holdsPlaceholder(key);
    };
    const std::optional<QString> fileKey = fileValue(file, QLatin1String("config.decrypt.key"));
    if (given(fileKey)) {
        // Properties.load fills in no placeholder: the pool takes the text as it is.
        used.key = *fileKey;
        used.keySource = SettingSource::ConfigFile;
    } else if (used.fileUnseen && !apart.isEmpty()) {
        // Comes before the configuration's key because the unseen file would be asked first: the
        // key given apart stands for that file's key here, and only further down for a missing
        // one.
        used.key = apart;
        used.keySource = SettingSource::KeyApart;
    } else if (settings.key && !settings.key->value.isEmpty()) {
        take(settings.key->value, SettingSource::Configuration);
    } else if (given(jvm.decryptKey)) {
        take(*jvm.decryptKey, SettingSource::JvmOption);
    } else if (!apart.isEmpty()) {
        used.key = apart;
        used.keySource = SettingSource::KeyApart;
    } else {
        used.key = defaultKey;
        used.keySource = SettingSource::PoolDefault;
    }
    return used;
}
