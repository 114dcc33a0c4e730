#pragma once

#include "CheckStop.h"
#include "ConfigFormat.h"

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
};

// Reads the configuration, finds the password, key, decrypt switch and filter the pool would
// use, and decrypts. With decryption on and no key given, the pool decrypts with its default
// public key: defaultPublicKey, which is the pool's own (PoolBuildSettings.h) in the first form.
// A check that *stop asks to give up ends soon, with findings that mean nothing.
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const CheckStop* stop = nullptr);
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const QString& defaultPublicKey, const CheckStop* stop = nullptr);

// The lines the findings list shows, verdict first: the verdict (with its reason), the match
// with the expected password when one is given and the pool decrypts, one line per trap with
// its fix, advice for a non-ASCII password, and what the scheme protects.
QStringList findingLines(const ConfigFindings& findings, const QString& expectedPassword);

// The verdict's own words; no other line uses them.
QString verdictText(ConfigVerdict verdict);
// A trap's line, quoting what the findings hold of the configuration.
QString trapText(ConfigTrap trap, const ConfigFindings& findings);
QString schemeNote();
// The lines for settings Spring Boot 3 reads otherwise than 2.7: the first few, then a count.
QStringList boot3DifferenceLines(const QStringList& differences);
