#pragma once

#include "CheckStop.h"
#include "ConfigFilterSettings.h"
#include "ConfigFormat.h"
#include "PoolBuildSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the pool does with the configuration's password.
enum class ConfigVerdict
{
    Decrypts,       // the pool decrypts it, and gets a password
    DoesNotDecrypt, // the pool tries and fails, or there is nothing to decrypt
    DecryptionOff,  // the config filter or its switch is off: the pool logs in with the cipher
    Placeholder,    // the password, key or switch is a ${...} placeholder, filled in elsewhere
    KeyOutOfSight,  // the key may be in a config.file the page cannot read, and none is given
};

// Mistakes that make the pool fail to decrypt, or decrypt with a key everyone has.
enum class ConfigTrap
{
    PrivateKeyAsKey,           // the private key where the pool needs the public key
    ConnectionPropertiesAsMap, // Spring Boot: settings under connection-properties, never bound
    DecryptSwitchOff,          // config.decrypt is not "true": the cipher is used as the password
    FilterOff,                 // the config filter is not switched on
    DefaultKey,                // decryption on with no key: the pool's default key is used
    KeyFileIgnored,            // config.decrypt.keyFile / .x509File, which the filter never reads
};

struct ConfigFindings
{
    ConfigVerdict verdict = ConfigVerdict::DoesNotDecrypt;
    QString reason;       // why it does not decrypt, with DoesNotDecrypt and DecryptionOff
    QByteArray decrypted; // the password's UTF-8 bytes, with Decrypts
    QList<ConfigTrap> traps;
    // What the lines quote: config.decrypt as written, when given; the first setting under
    // connection-properties, with ConnectionPropertiesAsMap.
    std::optional<QString> decryptSwitch;
    QString unboundConnectionKey;
    // YAML settings Spring Boot 3 reads otherwise than 2.7 (the check reads as 2.7 does).
    QStringList boot3Differences;
    // Where the key the verdict is about comes from.
    SettingSource keySource = SettingSource::Configuration;
    // Where the settings came from when not all are the configuration's own: the lines taken
    // as JVM options, the config.file read or not read, the pool's order of keys.
    QStringList sourceLines;

    // For tools (CheckReport.h). A stable name for what the reason is about: a reading problem
    // ("duplicate-key", "too-deep", "too-large", "unreadable", ...) or why the pool does not
    // decrypt ("cannot-decrypt", "no-password", "config-file-unloadable", "decryption-off").
    QString reasonCode;
    // 1-based lines of the text, 0 when unknown: the line the reason points at, the password's
    // (the verdict's), and one for each trap, in the order of traps.
    int reasonLine = 0;
    int passwordLine = 0;
    QList<int> trapLines;
    // The switch as written is no text: a bare YAML Boolean, number or null.
    bool decryptSwitchNotText = false;
    // The configuration means the pool to decrypt: the filter, the switch or a key is given.
    // Without, a password left as it is is meant as the password.
    bool meansToDecrypt = false;
    // The text sets something the pool's config filter reads (a password, filters, connection
    // properties, a -Ddruid.config.* option), or could not be read at all.
    bool configuresPool = true;
};

// What the check is told besides the text.
struct CheckInputs
{
    // The key typed into 另给的公钥 (may be empty): it stands for a key the text does not show
    // (ConfigFilterSettings).
    QString keyApart;
    // The public key the pool decrypts with when it is given none: the pool's own.
    QString defaultPublicKey = QString::fromLatin1(PoolDefaultPublicKey);
};

// Reads the configuration, finds the password, key, decrypt switch and filter the pool would
// use, and decrypts. Lines of the text that set the pool's -Ddruid.config.* system properties
// are taken as such (JvmOptionLines.h), not as configuration; with the filter on, a local file
// that config.file names is read as the pool reads it (PoolConfigFile.h), on this thread. Each
// setting is taken where the pool takes it first (ConfigFilterSettings.h); with decryption on
// and no key anywhere, the pool decrypts with its default public key. A check that *stop asks
// to give up ends soon, with findings that mean nothing.
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const CheckInputs& inputs, const CheckStop* stop = nullptr);
// The same with no key given apart, and the given default key (the pool's own in the first).
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const CheckStop* stop = nullptr);
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const QString& defaultPublicKey, const CheckStop* stop = nullptr);

// The verdict's line: its words, with the reason, or the key that decrypted when it is not the
// configuration's own.
QString verdictLine(const ConfigFindings& findings);

// The verdict's own words; no other line uses them.
QString verdictText(ConfigVerdict verdict);
// A trap's line, quoting what the findings hold of the configuration.
QString trapText(ConfigTrap trap, const ConfigFindings& findings);
// What the scheme protects, for a key taken from where the pool took it.
QString schemeNote(SettingSource keySource = SettingSource::Configuration);
// The lines for settings Spring Boot 3 reads otherwise than 2.7: the first few, then a count.
QStringList boot3DifferenceLines(const QStringList& differences);
