#include "ConfigFindings.h"

#include "AsciiText.h"
#include "NonAsciiPasswordAdvice.h"
#include "PoolBuildSettings.h"
#include "PoolDecryption.h"
#include "PoolSettings.h"

#include <QRegularExpression>

namespace {

bool isPlaceholder(const std::optional<SettingEntry>& entry)
{
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{[^}]*\\}"));
    return entry && entry->value.contains(placeholder);
}

QString decryptionReason(const PoolDecryption& decryption)
{
    using Outcome = PoolDecryption::Outcome;
    switch (decryption.outcome) {
    case Outcome::Decrypted:
        break;
    case Outcome::KeyIsPrivate:
        return QStringLiteral("config.decrypt.key 是私钥，不是公钥");
    case Outcome::KeyMalformed:
        return QStringLiteral("config.decrypt.key 不是有效的 Base64 编码 X.509 RSA 公钥");
    case Outcome::KeyRejected:
        return QStringLiteral("Java 不接受这把公钥：") + decryption.detail;
    case Outcome::CipherMalformed:
        return QStringLiteral("密码不是有效的 Base64 密文，或比公钥的 %1 字节分组还长")
            .arg(decryption.detail);
    case Outcome::CipherDoesNotOpen:
        return QStringLiteral("这把公钥打不开密码：密文不是用与它配对的私钥加密的");
    }
    return {};
}

bool decryptOn(const PoolSettings& settings)
{
    return settings.decryptSwitch && settings.decryptSwitch->isText &&
           settings.decryptSwitch->value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool hasKey(const PoolSettings& settings)
{
    return settings.key && !settings.key->value.isEmpty();
}

QList<ConfigTrap> trapsOf(const PoolSettings& settings, const PoolDecryption* decryption)
{
    QList<ConfigTrap> traps;
    if (decryption && decryption->outcome == PoolDecryption::Outcome::KeyIsPrivate)
        traps.append(ConfigTrap::PrivateKeyAsKey);
    const bool on = decryptOn(settings);
    const bool keyGiven = hasKey(settings);
    // A bare true, yes or on in YAML: meant to switch decryption on, but a Boolean the pool
    // does not see. A bare false, no or off leaves it off, as meant, like a switch not given.
    const bool switchIsBooleanTrue =
        settings.decryptSwitch && !settings.decryptSwitch->isText &&
        QStringList{QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("on")}.contains(
            settings.decryptSwitch->value, Qt::CaseInsensitive);
    if (switchIsBooleanTrue)
        traps.append(ConfigTrap::DecryptSwitchNotText);
    else if (!on && (settings.filterOn || keyGiven))
        traps.append(ConfigTrap::DecryptSwitchOff);
    if (!settings.filterOn && (settings.decryptSwitch || keyGiven))
        traps.append(ConfigTrap::FilterOff);
    if (on && !keyGiven)
        traps.append(ConfigTrap::DefaultKey);
    if (settings.keyFileNamed)
        traps.append(ConfigTrap::KeyFileIgnored);
    return traps;
}

} // namespace

ConfigFindings checkConfiguration(const QString& text, ConfigFormat format, const CheckStop* stop)
{
    return checkConfiguration(text, format, QString::fromLatin1(PoolDefaultPublicKey), stop);
}

ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const QString& defaultPublicKey, const CheckStop* stop)
{
    ConfigFindings findings;
    QString error;
    const std::optional<PoolSettings> settings = readPoolSettings(text, format, &error, stop);
    if (!settings) {
        findings.reason = error;
        return findings;
    }

    std::optional<PoolDecryption> decryption;
    if (isPlaceholder(settings->password) || isPlaceholder(settings->key)) {
        findings.verdict = ConfigVerdict::Placeholder;
    } else if (!settings->password || settings->password->value.isEmpty()) {
        findings.reason = QStringLiteral("没有找到加密后的密码（password）");
    } else if (!hasKey(*settings) && !decryptOn(*settings)) {
        findings.reason = QStringLiteral("没有找到公钥（config.decrypt.key）");
    } else {
        // With decryption on and no key of its own, the pool decrypts with its default key.
        const bool ownKey = hasKey(*settings);
        decryption = decryptAsThePool(ownKey ? settings->key->value : defaultPublicKey,
                                      settings->password->value);
        if (decryption->outcome == PoolDecryption::Outcome::Decrypted) {
            findings.verdict = ConfigVerdict::Decrypts;
            findings.decrypted = decryption->plain;
        } else if (ownKey) {
            findings.reason = decryptionReason(*decryption);
        } else {
            findings.reason =
                QStringLiteral("没有 config.decrypt.key，连接池改用它自带的默认公钥，") +
                decryptionReason(*decryption);
        }
    }
    findings.traps = trapsOf(*settings, decryption ? &*decryption : nullptr);
    return findings;
}

QString verdictText(ConfigVerdict verdict)
{
    switch (verdict) {
    case ConfigVerdict::Decrypts:
        return QStringLiteral("可以解密");
    case ConfigVerdict::DoesNotDecrypt:
        return QStringLiteral("无法解密");
    case ConfigVerdict::Placeholder:
        return QStringLiteral("占位符，无法检查");
    }
    return {};
}

QString trapText(ConfigTrap trap)
{
    switch (trap) {
    case ConfigTrap::PrivateKeyAsKey:
        return QStringLiteral("config.decrypt.key 填成了私钥：连接池要用公钥解密。请换成同一对密钥"
                              "的公钥（可在本页下方由私钥得出），并把私钥从配置中删掉。");
    case ConfigTrap::DecryptSwitchNotText:
        return QStringLiteral("YAML 中 config.decrypt: true 没加引号，被读成布尔值而不是文本 "
                              "\"true\"，连接池看不到它，不会解密。请写成 config.decrypt: "
                              "\"true\"，或把连接属性写成一行文本："
                              "connection-properties: \"config.decrypt=true;"
                              "config.decrypt.key=…\"。");
    case ConfigTrap::DecryptSwitchOff:
        return QStringLiteral("连接属性中没有 config.decrypt=true：连接池会把密文原样当作密码使用。"
                              "请在连接属性中加上 config.decrypt=true。");
    case ConfigTrap::FilterOff:
        return QStringLiteral("config 过滤器没有打开，连接池不会解密。请加上 filters=config（已有"
                              "过滤器时合并写成 filters=stat,wall,config）；用 Spring Boot starter "
                              "时写 spring.datasource.druid.filter.config.enabled=true。");
    case ConfigTrap::DefaultKey:
        return QStringLiteral("打开了解密却没有 config.decrypt.key：连接池会改用它自带的默认公钥"
                              "（除非用 config.file 或 -Ddruid.config.decrypt.key 另给公钥）。"
                              "每份连接池都带着这把公钥，谁拿到这份配置都能用它解开密码，这样"
                              "的密码等于明文。请生成自己的密钥对，用其中的私钥重新加密密码，把"
                              "公钥写进 config.decrypt.key。");
    case ConfigTrap::KeyFileIgnored:
        return QStringLiteral("config.decrypt.keyFile / config.decrypt.x509File 不会被读取：连接池"
                              "的 config 过滤器只认 config.decrypt.key（在连接属性、config.file "
                              "或系统属性 druid.config.decrypt.key 中）。请把公钥本身写进 "
                              "config.decrypt.key。");
    }
    return {};
}

QString schemeNote()
{
    return QStringLiteral("这种加密只让密码不以明文出现：公钥和密文都写在配置里，能读到这份配置的人"
                          "就能解出密码。请像保护密码本身一样保护这个文件。");
}

QStringList findingLines(const ConfigFindings& findings, const QString& expectedPassword)
{
    QStringList lines;
    QString verdict = verdictText(findings.verdict);
    if (findings.verdict == ConfigVerdict::DoesNotDecrypt)
        verdict += QStringLiteral("：") + findings.reason;
    lines.append(verdict);
    if (findings.verdict == ConfigVerdict::Decrypts && !expectedPassword.isEmpty()) {
        lines.append(findings.decrypted == expectedPassword.toUtf8()
                         ? QStringLiteral("与所填密码一致")
                         : QStringLiteral("与所填密码不一致"));
    }
    for (const ConfigTrap trap : findings.traps)
        lines.append(trapText(trap));
    if (!isAscii(findings.decrypted))
        lines.append(nonAsciiPasswordAdvice());
    lines.append(schemeNote());
    return lines;
}
