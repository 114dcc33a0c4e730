/*
 * Judges whether the pool could decrypt the password of a configuration text, and words the
 * outcome for the user. checkConfiguration separates the JVM option lines, reads the pool settings
 * from the rest, loads config.file when the filter is on and merges them through
 * configFilterSettings. Then judge sets the verdict and reason, trapsOf lists the mistakes to
 * mend, and sourceLines explains where values came from. The order counts: the traps need the
 * decryption that judge tried, and their lines need the password's line. The functions after it
 * only turn findings into sentences.
 */
#include "ConfigFindings.h"

#include "PoolDecryption.h"
#include "PoolSettings.h"
#include "ReadProblem.h"
#include "SpringPlaceholder.h"

#include <initializer_list>

namespace {

// A missing entry is not a placeholder, so callers need not test for presence first.
bool isPlaceholder(const std::optional<SettingEntry>& entry)
{
    return entry && holdsPlaceholder(entry->value);
}

// How a reason names the key: the configuration's own is config.decrypt.key, as written.
QString keyName(SettingSource source)
{
    // The configuration's own key breaks out to the return below the switch. Names ending in Latin
    // letters carry a trailing space, because decryptionReason appends Chinese text straight after
    // them.
    switch (source) {
    case SettingSource::Configuration:
        break;
    case SettingSource::ConfigFile:
        return QStringLiteral("config.file 文件里的 config.decrypt.key ");
    case SettingSource::JvmOption:
        return QStringLiteral("JVM 参数 -Ddruid.config.decrypt.key ");
    case SettingSource::KeyApart:
        return QStringLiteral("另给的公钥");
    case SettingSource::PoolDefault:
        return QStringLiteral("默认公钥");
    }
    return QStringLiteral("config.decrypt.key ");
}

// The key that decrypted, or would: "用" and this.
QString keyUsed(SettingSource source)
{
    // Phrases that start with Latin letters carry a leading space here, as the callers put Chinese
    // text directly before them.
    switch (source) {
    case SettingSource::Configuration:
        break;
    case SettingSource::ConfigFile:
        return QStringLiteral(" config.file 文件里的公钥");
    case SettingSource::JvmOption:
        return QStringLiteral(" JVM 参数 -Ddruid.config.decrypt.key 的公钥");
    case SettingSource::KeyApart:
        return QStringLiteral("另给的公钥");
    case SettingSource::PoolDefault:
        return QStringLiteral("连接池自带的默认公钥");
    }
    return QStringLiteral("连接属性里的公钥");
}

QString decryptionReason(const PoolDecryption& decryption, SettingSource source)
{
    using Outcome = PoolDecryption::Outcome;
    // The detail differs by outcome: for a rejected key it is the explanation appended to the
    // sentence, for a malformed cipher the size in bytes of the key's block. A successful
    // decryption gives an empty reason.
    switch (decryption.outcome) {
    case Outcome::Decrypted:
        break;
    case Outcome::KeyIsPrivate:
        return keyName(source) + QStringLiteral("是私钥，不是公钥");
    case Outcome::KeyMalformed:
        return keyName(source) + QStringLiteral("不是有效的 Base64 编码 X.509 RSA 公钥");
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
    // An empty config.decrypt.key counts as no key, in line with how configFilterSettings passes
    // over it.
    return settings.key && !settings.key->value.isEmpty();
}

// A value as the user wrote it, in quotes, cut short when long.
QString quoted(const QString& value)
{
    // Counted in UTF-16 units: a value of 40 is shown whole, one of 41 as its first 40 and an
    // ellipsis.
    constexpr qsizetype shown = 40;
    return QStringLiteral("“") +
           (value.size() > shown ? value.left(shown) + QStringLiteral("…") : value) +
           QStringLiteral("”");
}

QString switchName(SettingSource source)
{
    // The default stands for the configuration's own switch; configFilterSettings gives a switch
    // no source beyond these three.
    switch (source) {
    case SettingSource::ConfigFile:
        return QStringLiteral("config.file 文件里的 config.decrypt ");
    case SettingSource::JvmOption:
        return QStringLiteral("JVM 参数 -Ddruid.config.decrypt ");
    default:
        return QStringLiteral("config.decrypt ");
    }
}

// Why the pool leaves the password as it is: the switch first, as the pool tests it first.
QString offReason(const ConfigFilterSettings& used)
{
    // Starts with a comma because it closes each of the reasons below.
    const QString consequence = QStringLiteral("，连接池会把密文原样当作密码登录");
    if (!used.decryptSwitch)
        return QStringLiteral("连接属性中没有 config.decrypt") + consequence;
    if (!used.decryptOn) {
        const SettingEntry& written = *used.decryptSwitch;
        // Both the value as written and the text tested must be empty to say that there is no
        // value; if only the tested text is empty, the written value is still quoted below.
        if (used.decryptSwitchText.isEmpty() && written.value.isEmpty())
            return switchName(used.switchSource) + QStringLiteral("没有值") + consequence;
        // Only a value that YAML did not take as text needs this: what the user wrote and what the
        // pool tests may then differ, so both are shown.
        const QString readAs =
            written.isText ? QString()
                           : QStringLiteral("YAML 把它读作 %1；").arg(used.decryptSwitchText);
        return switchName(used.switchSource) + QStringLiteral("是") + quoted(written.value) +
               QStringLiteral("（") + readAs + QStringLiteral("连接池只认 true，不分大小写）") +
               consequence;
    }
    // Left for the case where the switch is on: judge then calls this only because the filter is
    // off.
    return QStringLiteral("config 过滤器没有打开") + consequence;
}

bool fileNamesKeyFile(const std::optional<PoolConfigFile>& file)
{
    if (!file)
        return false;
    // One matching entry is enough, whatever its value, since the name alone shows that a key file
    // was expected to work.
    for (const auto& [key, value] : file->entries) {
        if (key == QLatin1String("config.decrypt.keyFile") ||
            key == QLatin1String("config.decrypt.x509File"))
            return true;
    }
    return false;
}

QList<ConfigTrap> trapsOf(const PoolSettings& settings, const ConfigFilterSettings& used,
                          const std::optional<PoolConfigFile>& file,
                          const PoolDecryption* decryption)
{
    // The traps are listed in the order of the tests below. checkConfiguration builds trapLines
    // from this list, one line for each trap at the same index.
    QList<ConfigTrap> traps;
    // A private key typed apart is not in the configuration: its reason says so.
    if (decryption && decryption->outcome == PoolDecryption::Outcome::KeyIsPrivate &&
        used.keySource != SettingSource::KeyApart)
        traps.append(ConfigTrap::PrivateKeyAsKey);
    const bool on = used.decryptOn;
    const bool keyGiven = hasKey(settings);
    // The switch of a file the page cannot read may be on; only the configuration's own
    // switch, which comes first, is known to be off.
    const bool switchKnown = !used.fileUnseen || !settings.decryptSwitchText.isEmpty();
    // A switch written only under connection-properties has the fix of that line.
    if (settings.unboundConnectionKey)
        traps.append(ConfigTrap::ConnectionPropertiesAsMap);
    // Raised only beside another sign that decryption was meant, the filter or a key, so a
    // configuration with a plain password and neither of them is not told to switch it on.
    if (!on && switchKnown && (settings.filterOn || keyGiven) &&
        (settings.decryptSwitch || !settings.unboundConnectionKey))
        traps.append(ConfigTrap::DecryptSwitchOff);
    // The mirror of the test above: a switch or a key without the filter has no effect. Both traps
    // can be raised together, for instance for a key with neither the switch nor the filter.
    if (!settings.filterOn && (settings.decryptSwitch || keyGiven))
        traps.append(ConfigTrap::FilterOff);
    // A file the pool cannot load stops it before any key is taken.
    const bool unloadable = file && file->outcome == PoolConfigFile::Outcome::Unloadable;
    // The outcome of the decryption is not asked: the default key is reported even when it opens
    // the password. An unseen file rules the trap out, as the key may be in there.
    if (on && used.keySource == SettingSource::PoolDefault && !used.fileUnseen && !unloadable)
        traps.append(ConfigTrap::DefaultKey);
    if (settings.keyFileNamed || fileNamesKeyFile(file))
        traps.append(ConfigTrap::KeyFileIgnored);
    return traps;
}

// The line a trap's fix goes on: the setting at fault, or where the missing one belongs.
int trapLine(ConfigTrap trap, const PoolSettings& settings, int passwordLine)
{
    // Zero stands for no line throughout, for a missing setting as for one without a place in the
    // text.
    const int switchLine = settings.decryptSwitch ? settings.decryptSwitch->line : 0;
    // The first positive number in order of preference: {0, 12, 5} gives 12, and zeros alone give
    // 0.
    const auto first = [](std::initializer_list<int> lines) {
        for (const int line : lines) {
            if (line > 0)
                return line;
        }
        return 0;
    };
    switch (trap) {
    case ConfigTrap::PrivateKeyAsKey:
        return settings.key ? settings.key->line : 0;
    case ConfigTrap::ConnectionPropertiesAsMap:
        return settings.unboundConnectionKeyLine;
    case ConfigTrap::DecryptSwitchOff:
        // The switch itself if it is written, else the connection properties it would be added to,
        // else the password's line as the nearest place in the same data source.
        return first({switchLine, settings.connectionLine, passwordLine});
    case ConfigTrap::FilterOff:
        return first({settings.filterLine, settings.connectionLine, passwordLine});
    case ConfigTrap::DefaultKey:
        return first({switchLine, settings.connectionLine});
    case ConfigTrap::KeyFileIgnored:
        return settings.keyFileLine;
    }
    return 0;
}

// Line numbers, the first few, then how many more.
QString lineList(const QList<qsizetype>& lines)
{
    constexpr qsizetype Shown = 3;
    QStringList numbers;
    for (const qsizetype line : lines.mid(0, Shown))
        numbers.append(QString::number(line));
    QString list = numbers.join(QStringLiteral("、"));
    if (lines.size() > Shown)
        list += QStringLiteral(" 等 %1 行").arg(lines.size());
    return list;
}

QString jvmOptionLine(const PoolSystemProperties& jvm)
{
    // Presence is tested, not content, so an option pasted with an empty value is named too,
    // although the filter's search passes over it.
    QStringList options;
    if (jvm.configFile)
        options.append(QStringLiteral("-Ddruid.config.file"));
    if (jvm.decryptKey)
        options.append(QStringLiteral("-Ddruid.config.decrypt.key"));
    if (jvm.decryptSwitch)
        options.append(QStringLiteral("-Ddruid.config.decrypt"));
    return QStringLiteral(
               "第 %1 行是 JVM 参数（%2），按连接池所在 JVM 的系统属性读取，不算配置本身")
        .arg(lineList(jvm.lines), options.join(QStringLiteral("、")));
}

QString fileReadLine(const PoolConfigFile& file, const ConfigFilterSettings& used)
{
    // Filled from the sources recorded in used, so it names what was really taken from the file
    // and not what the file happens to contain.
    QStringList found;
    // The key is taken only to decrypt; the password also when the cipher is the password.
    if (used.decryptOn && used.keySource == SettingSource::ConfigFile)
        found.append(QStringLiteral("公钥"));
    if (used.passwordSource == SettingSource::ConfigFile)
        found.append(QStringLiteral("密码"));
    if (used.switchSource == SettingSource::ConfigFile)
        found.append(QStringLiteral("config.decrypt"));
    // The path whole, however long: it says which file was read.
    const QString named =
        QStringLiteral("已读取 config.file 指向的“") + file.named + QStringLiteral("”");
    // Said outright, because a file that was read and yielded nothing often means a misspelt name
    // in it.
    if (found.isEmpty())
        return named + QStringLiteral("：连接池没有从中取公钥、密码或 config.decrypt");
    return named + QStringLiteral("：连接池取用其中的") + found.join(QStringLiteral("、"));
}

QString keyOrderLine(const ConfigFilterSettings& used)
{
    QString line = QStringLiteral(
        "公钥来源：连接池依次找 config.file 指向的文件、连接属性 config.decrypt.key、"
        "JVM 参数 -Ddruid.config.decrypt.key，都没有时用它自带的默认公钥；");
    // Tested first because a key found elsewhere is provisional while the unseen file could hold
    // one that comes before it. A key given apart already stands for that file's key, so the last
    // line names it.
    if (used.fileUnseen && used.keySource != SettingSource::KeyApart)
        return line + QStringLiteral("这次 config.file 指向的文件本页读不到，不知道其中有没有公钥");
    // The key held is then the placeholder's own text, which is quoted so that the user can tell
    // which value to supply.
    if (used.keyPlaceholder)
        return line + QStringLiteral("这次是占位符") + quoted(used.key) +
               QStringLiteral("，它的值本页看不到，可填进“另给的公钥”再检查");
    return line + QStringLiteral("这次用的是") + keyUsed(used.keySource);
}

// The lines on where the settings came from, when not all are the configuration's own.
QStringList sourceLines(const PoolSettings& settings, const PoolSystemProperties& jvm,
                        const std::optional<PoolConfigFile>& file, const ConfigFilterSettings& used)
{
    // The lines keep a fixed order: JVM options, config.file, then the search for the key. The
    // list stays empty for a configuration that holds its own literal key and uses neither of the
    // first two.
    QStringList lines;
    if (!jvm.lines.isEmpty())
        lines.append(jvmOptionLine(jvm));
    if (file && file->outcome == PoolConfigFile::Outcome::Read)
        lines.append(fileReadLine(*file, used));
    // A key given apart takes judge past its KeyOutOfSight verdict, so the reservation about the
    // unseen file has to be made here.
    if (file && file->outcome == PoolConfigFile::Outcome::NotSeen &&
        used.keySource == SettingSource::KeyApart)
        lines.append(file->why + QStringLiteral("；按另给的公钥检查，该文件里若有 password 或 "
                                                "config.decrypt，连接池会先用它们，本页没有看到"));
    const bool ownKey = hasKey(settings) && !isPlaceholder(settings.key);
    // The order of the search is worth telling only when the key is not plainly in view. A literal
    // config.decrypt.key with no config.file adds no line; decryption switched on without a key
    // does, and the line then names the default key.
    const bool keyElsewhere =
        file || isPlaceholder(settings.key) || used.keyPlaceholder || (used.decryptOn && !ownKey);
    const bool unloadable = file && file->outcome == PoolConfigFile::Outcome::Unloadable;
    // With the filter off the search does not take place, and a file that cannot be loaded stops
    // the pool before it.
    if (keyElsewhere && settings.filterOn && !unloadable)
        lines.append(keyOrderLine(used));
    return lines;
}

// What the pool does with the password, in *findings: its verdict, with the reason and what the
// reason points at. The decryption tried, when one was, for the traps.
std::optional<PoolDecryption> judge(const PoolSettings& settings, const ConfigFilterSettings& used,
                                    const PoolConfigFile* file, ConfigFindings* findings)
{
    // Known off by the configuration's own switch, which the filter tests before the file's.
    const bool switchedOff = !settings.decryptSwitchText.isEmpty() && !settings.decryptOn;
    std::optional<PoolDecryption> decryption;
    // The branches go from what stops the check to what can be tried, and the first that fits
    // decides. This one and the one for a missing password set no verdict and leave the one
    // findings came with.
    if (file && file->outcome == PoolConfigFile::Outcome::Unloadable) {
        findings->reason = QStringLiteral("连接池读不了 ") + file->why +
                           QStringLiteral("，数据源初始化时就会报错（Cannot load remote config "
                                          "file），应用起不来");
        findings->reasonCode = QStringLiteral("config-file-unloadable");
        findings->reasonLine = settings.connectionLine;
    } else if ((used.passwordSource != SettingSource::ConfigFile && isPlaceholder(used.password)) ||
               (used.switchSource != SettingSource::ConfigFile &&
                isPlaceholder(used.decryptSwitch)) ||
               used.keyPlaceholder) {
        // A password or switch from config.file is exempt, as a ${…} there is literal text to the
        // pool. No reason is set, because verdictLine shows none for this verdict.
        findings->verdict = ConfigVerdict::Placeholder;
    } else if (used.fileUnseen && used.keySource != SettingSource::KeyApart && !switchedOff) {
        // Not reached when the configuration's own switch says no, since nothing in the file could
        // then turn decryption on. The pointer is not null here: fileUnseen is set only from a
        // file that was passed in.
        findings->verdict = ConfigVerdict::KeyOutOfSight;
        findings->reason = file->why + QStringLiteral("；把应用用的公钥填进“另给的公钥”即可检查");
    } else if (!used.password || used.password->value.isEmpty()) {
        findings->reason = QStringLiteral("没有找到加密后的密码（password）");
        findings->reasonCode = QStringLiteral("no-password");
        if (used.fileUnseen)
            findings->reason += QStringLiteral("，它也许在本页读不到的 config.file 文件里");
    } else {
        // With decryption on and no key anywhere, the pool decrypts with its default key.
        // With it off, a key given is still tried, for the traps.
        if (used.keySource != SettingSource::PoolDefault || used.decryptOn)
            decryption = decryptAsThePool(used.key, used.password->value);
        // Past this branch decryption always holds a value: with the switch on, the attempt above
        // was made whatever the source of the key. The dereferences below depend on that, so the
        // two conditions have to change together.
        if (!used.decryptOn || !settings.filterOn) {
            findings->verdict = ConfigVerdict::DecryptionOff;
            findings->reason = offReason(used);
            findings->reasonCode = QStringLiteral("decryption-off");
        } else if (decryption->outcome == PoolDecryption::Outcome::Decrypted) {
            findings->verdict = ConfigVerdict::Decrypts;
            findings->decrypted = decryption->plain;
        } else if (used.keySource == SettingSource::PoolDefault) {
            // Kept apart from the general case so that the user learns first that no key was
            // found; the bare reason would blame a key that is not in the configuration.
            findings->reason =
                QStringLiteral("没有 config.decrypt.key，连接池改用它自带的默认公钥，") +
                decryptionReason(*decryption, used.keySource);
            findings->reasonCode = QStringLiteral("cannot-decrypt");
        } else {
            findings->reason = decryptionReason(*decryption, used.keySource);
            findings->reasonCode = QStringLiteral("cannot-decrypt");
            // A key that is no public key is the line to mend; a cipher that does not open,
            // the password's.
            const bool keyAtFault =
                decryption->outcome != PoolDecryption::Outcome::CipherMalformed &&
                decryption->outcome != PoolDecryption::Outcome::CipherDoesNotOpen;
            // Only a key from this text has a line to show. One from config.file, a JVM option or
            // the key field leaves reasonLine as it was.
            if (keyAtFault && used.keySource == SettingSource::Configuration && settings.key)
                findings->reasonLine = settings.key->line;
        }
    }
    return decryption;
}

} // namespace

ConfigFindings checkConfiguration(const QString& text, ConfigFormat format, const CheckStop* stop)
{
    return checkConfiguration(text, format, CheckInputs{}, stop);
}

// For a check against another default key, with no key given apart: a placeholder key then stays a
// placeholder.
ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const QString& defaultPublicKey, const CheckStop* stop)
{
    return checkConfiguration(text, format, CheckInputs{QString(), defaultPublicKey}, stop);
}

ConfigFindings checkConfiguration(const QString& text, ConfigFormat format,
                                  const CheckInputs& inputs, const CheckStop* stop)
{
    ConfigFindings findings;
    // Taken out first so that the parser of the chosen format sees the configuration alone; a -D
    // line is not part of any of these formats.
    const JvmOptionLines jvm = takeJvmOptionLines(text, stop);
    QString error;
    const std::optional<PoolSettings> settings =
        readPoolSettings(jvm.configuration, format, &error, stop);
    if (!settings) {
        findings.reason = error;
        // The code and the line are worked out from the message itself, so the wording of
        // readPoolSettings' errors and readProblemOf have to stay in step.
        const ReadProblem problem = readProblemOf(error);
        findings.reasonCode = problem.code;
        findings.reasonLine = problem.line;
        // Any other failure still counts as a text meant to set up a pool, one that could not be
        // read.
        findings.configuresPool = problem.code != QLatin1String("no-data-source");
        return findings;
    }
    findings.configuresPool = settings->anyPoolSetting || !jvm.properties.lines.isEmpty();

    // The configuration's own switch, not the one that won: the advice of trapText is about what
    // to write here, where it comes before the file and the JVM option.
    if (settings->decryptSwitch)
        findings.decryptSwitch = settings->decryptSwitch->value;
    findings.unboundConnectionKey = settings->unboundConnectionKey.value_or(QString());
    findings.boot3Differences = settings->boot3Differences;

    // The filter reads config.file as it starts, so only when it is on. A config.file among the
    // connection properties, even an empty one, keeps the -D option from being read.
    std::optional<PoolConfigFile> file;
    const std::optional<QString> named =
        settings->configFile ? settings->configFile : jvm.properties.configFile;
    if (settings->filterOn && named && !named->isEmpty()) {
        file = readPoolConfigFile(*named, stop);
        // A stop may have cut the reading of the file short, so no verdict is drawn from it. The
        // findings go back with the reason alone, without traps or source lines.
        if (stopRequested(stop)) {
            findings.reason = checkStopped();
            return findings;
        }
    }
    // A null pointer says that no file is consulted at all, which is different from a file that is
    // named but could not be seen.
    const ConfigFilterSettings used =
        configFilterSettings(*settings, jvm.properties, file ? &*file : nullptr, inputs.keyApart,
                             inputs.defaultPublicKey);
    findings.keySource = used.keySource;
    // Set only for a password in this text; a line number from config.file would point at an
    // unrelated line here.
    if (used.password && used.passwordSource == SettingSource::Configuration)
        findings.passwordLine = used.password->line;
    findings.decryptSwitchNotText = used.decryptSwitch && !used.decryptSwitch->isText;
    // One sign is enough. The last test catches a switch that is on only through config.file or a
    // JVM option, which the settings alone do not show.
    findings.meansToDecrypt =
        settings->filterOn || settings->decryptSwitch || hasKey(*settings) || used.decryptOn;

    const std::optional<PoolDecryption> decryption =
        judge(*settings, used, file ? &*file : nullptr, &findings);
    findings.traps = trapsOf(*settings, used, file, decryption ? &*decryption : nullptr);
    // Runs after passwordLine is set, because several traps fall back to that line when the
    // setting at fault is missing.
    for (const ConfigTrap trap : findings.traps)
        findings.trapLines.append(trapLine(trap, *settings, findings.passwordLine));
    findings.sourceLines = sourceLines(*settings, jvm.properties, file, used);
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
    case ConfigVerdict::KeyOutOfSight:
        return QStringLiteral("公钥不在这段配置里，无法检查");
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
        // Three cases: a value to change, an entry left empty, and no entry in the configuration
        // at all, which is also what remains when the switch that is off comes from elsewhere.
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
        return QStringLiteral("打开了解密，配置、config.file 和粘贴的 JVM 参数里却都没有公钥："
                              "连接池会改用它自带的默认公钥（应用若另用环境变量或 "
                              "-Ddruid.config.decrypt.key 给了公钥，请把它填进“另给的公钥”再"
                              "检查）。每份连接池都带着这把公钥，谁拿到这份配置都能用它解开密码，"
                              "这样的密码等于明文。请生成自己的密钥对，用其中的私钥重新加密密码，"
                              "把公钥写进 config.decrypt.key。");
    case ConfigTrap::KeyFileIgnored:
        return QStringLiteral("config.decrypt.keyFile / config.decrypt.x509File 不会被读取：连接池"
                              "的 config 过滤器只认 config.decrypt.key（在连接属性、config.file "
                              "或系统属性 druid.config.decrypt.key 中）。请把公钥本身写进 "
                              "config.decrypt.key。");
    }
    return {};
}

QString schemeNote(SettingSource keySource)
{
    // The note depends on who can reach the key. The default key shares the last text with a key
    // in the configuration, since the file alone is enough to decrypt in both cases; the
    // DefaultKey trap says the rest.
    switch (keySource) {
    case SettingSource::Configuration:
    case SettingSource::PoolDefault:
        break;
    case SettingSource::ConfigFile:
        return QStringLiteral(
            "这种加密只让密码不以明文出现：config.file 指向的文件里有公钥，能读到它的"
            "人就能解出密码。请只让运行应用的账户读取那个文件，也别把它放进代码库。");
    case SettingSource::JvmOption:
    case SettingSource::KeyApart:
        return QStringLiteral(
            "这种加密只让密码不以明文出现：公钥不在这份配置里，但能读到应用进程环境"
            "或命令行的人仍能拿到公钥，再加上这份配置就能解出密码。");
    }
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
    // Five differences give three lines and a fourth that counts the other 2; three or fewer give
    // no such line.
    if (differences.size() > Shown)
        lines.append(QStringLiteral("另有 %1 处 Spring Boot 2.7 与 3 读法不同")
                         .arg(differences.size() - Shown));
    return lines;
}

QString verdictLine(const ConfigFindings& findings)
{
    // The reason follows only where one explains the verdict, and a placeholder stands bare. A
    // success names its key only when that is not the configuration's own. applyConfigFileUpdate
    // puts this line into its message when the read back fails.
    QString verdict = verdictText(findings.verdict);
    if (findings.verdict == ConfigVerdict::DoesNotDecrypt ||
        findings.verdict == ConfigVerdict::DecryptionOff ||
        findings.verdict == ConfigVerdict::KeyOutOfSight)
        verdict += QStringLiteral("：") + findings.reason;
    else if (findings.verdict == ConfigVerdict::Decrypts &&
             findings.keySource != SettingSource::Configuration)
        verdict += QStringLiteral("：用") + keyUsed(findings.keySource);
    return verdict;
}
