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

bool hasKey(const PoolSettings& settings)
{
    return settings.key && !settings.key->value.isEmpty();
}

// A value as the user wrote it, in quotes, cut short when long.
QString quoted(const QString& value)
{
    constexpr qsizetype shown = 40;
    return QStringLiteral("“") +
           (value.size() > shown ? value.left(shown) + QStringLiteral("…") : value) +
           QStringLiteral("”");
}

// Why the pool leaves the password as it is: the switch first, as the pool tests it first.
QString offReason(const PoolSettings& settings)
{
    const QString consequence = QStringLiteral("，连接池会把密文原样当作密码登录");
    if (!settings.decryptSwitch)
        return QStringLiteral("连接属性中没有 config.decrypt") + consequence;
    if (!settings.decryptOn) {
        const SettingEntry& written = *settings.decryptSwitch;
        if (settings.decryptSwitchText.isEmpty() && written.value.isEmpty())
            return QStringLiteral("config.decrypt 没有值") + consequence;
        const QString readAs =
            written.isText ? QString()
                           : QStringLiteral("YAML 把它读作 %1；").arg(settings.decryptSwitchText);
        return QStringLiteral("config.decrypt 是") + quoted(written.value) + QStringLiteral("（") +
               readAs + QStringLiteral("连接池只认 true，不分大小写）") + consequence;
    }
    return QStringLiteral("config 过滤器没有打开") + consequence;
}

QList<ConfigTrap> trapsOf(const PoolSettings& settings, const PoolDecryption* decryption)
{
    QList<ConfigTrap> traps;
    if (decryption && decryption->outcome == PoolDecryption::Outcome::KeyIsPrivate)
        traps.append(ConfigTrap::PrivateKeyAsKey);
    const bool on = settings.decryptOn;
    const bool keyGiven = hasKey(settings);
    // A switch written only under connection-properties has the fix of that line.
    if (settings.unboundConnectionKey)
        traps.append(ConfigTrap::ConnectionPropertiesAsMap);
    if (!on && (settings.filterOn || keyGiven) &&
        (settings.decryptSwitch || !settings.unboundConnectionKey))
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

    if (settings->decryptSwitch)
        findings.decryptSwitch = settings->decryptSwitch->value;
    findings.unboundConnectionKey = settings->unboundConnectionKey.value_or(QString());
    findings.boot3Differences = settings->boot3Differences;

    std::optional<PoolDecryption> decryption;
    const bool ownKey = hasKey(*settings);
    if (isPlaceholder(settings->password) || isPlaceholder(settings->key) ||
        isPlaceholder(settings->decryptSwitch)) {
        findings.verdict = ConfigVerdict::Placeholder;
    } else if (!settings->password || settings->password->value.isEmpty()) {
        findings.reason = QStringLiteral("没有找到加密后的密码（password）");
    } else {
        // With decryption on and no key of its own, the pool decrypts with its default key.
        // With it off, a key given is still tried, for the traps.
        if (ownKey || settings->decryptOn)
            decryption = decryptAsThePool(ownKey ? settings->key->value : defaultPublicKey,
                                          settings->password->value);
        if (!settings->decryptOn || !settings->filterOn) {
            findings.verdict = ConfigVerdict::DecryptionOff;
            findings.reason = offReason(*settings);
        } else if (decryption->outcome == PoolDecryption::Outcome::Decrypted) {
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
    case ConfigVerdict::DecryptionOff:
        return QStringLiteral("解密未开启");
    case ConfigVerdict::Placeholder:
        return QStringLiteral("占位符，无法检查");
    }
    return {};
}

QString trapText(ConfigTrap trap, const ConfigFindings& findings)
{
    switch (trap) {
    case ConfigTrap::PrivateKeyAsKey:
        return QStringLiteral("config.decrypt.key 填成了私钥：连接池要用公钥解密。请换成同一对密钥"
                              "的公钥（可在本页下方由私钥得出），并把私钥从配置中删掉。");
    case ConfigTrap::ConnectionPropertiesAsMap:
        return QStringLiteral("“") + findings.unboundConnectionKey + QStringLiteral("”") +
               QStringLiteral(
                   " 不会生效：Spring Boot 只把 connection-properties 当作一行文本绑定，"
                   "写在它下面的设置连接池看不到。请写成一行文本：connection-properties: "
                   "\"config.decrypt=true;config.decrypt.key=…\"，或把这些设置放到 "
                   "connect-properties 下。");
    case ConfigTrap::DecryptSwitchOff:
        if (findings.decryptSwitch && !findings.decryptSwitch->isEmpty())
            return QStringLiteral("请把 config.decrypt 的值") + quoted(*findings.decryptSwitch) +
                   QStringLiteral("改成 true。");
        if (findings.decryptSwitch)
            return QStringLiteral("请给 config.decrypt 填上 true。");
        return QStringLiteral("请在连接属性中加上 config.decrypt=true。");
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

QStringList boot3DifferenceLines(const QStringList& differences)
{
    // A few are enough to tell the user; a text full of empty maps would bury the verdict.
    constexpr qsizetype Shown = 3;
    QStringList lines;
    for (const QString& difference : differences.mid(0, Shown))
        lines.append(QStringLiteral("Spring Boot 2.7 与 3 读法不同（本页按 2.7 检查）：") +
                     difference);
    if (differences.size() > Shown)
        lines.append(QStringLiteral("另有 %1 处 Spring Boot 2.7 与 3 读法不同")
                         .arg(differences.size() - Shown));
    return lines;
}

QStringList findingLines(const ConfigFindings& findings, const QString& expectedPassword)
{
    QStringList lines;
    QString verdict = verdictText(findings.verdict);
    if (findings.verdict == ConfigVerdict::DoesNotDecrypt ||
        findings.verdict == ConfigVerdict::DecryptionOff)
        verdict += QStringLiteral("：") + findings.reason;
    lines.append(verdict);
    if (findings.verdict == ConfigVerdict::Decrypts && !expectedPassword.isEmpty()) {
        lines.append(findings.decrypted == expectedPassword.toUtf8()
                         ? QStringLiteral("与所填密码一致")
                         : QStringLiteral("与所填密码不一致"));
    }
    for (const ConfigTrap trap : findings.traps)
        lines.append(trapText(trap, findings));
    if (!isAscii(findings.decrypted))
        lines.append(nonAsciiPasswordAdvice());
    lines.append(boot3DifferenceLines(findings.boot3Differences));
    lines.append(schemeNote());
    return lines;
}
