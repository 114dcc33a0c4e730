#include "CheckReport.h"

#include "AsciiText.h"
#include "NonAsciiPasswordAdvice.h"

#include <QRegularExpression>

namespace {

// The line with every private key in it, whole or cut short, replaced by words: a line may
// quote a value or a name the user wrote, and a private key put in a wrong place must not end
// up on the screen, in a build log or in a report. A key is known by the start of its Base64,
// fixed for every RSA key in PKCS#8 (its version and algorithm), as the key tool prints it.
QString withoutPrivateKeys(QString line)
{
    static const QRegularExpression privateKey(QStringLiteral(
        "(MI[IJKL][A-Za-z0-9+/]{2}[AQgw]IBADANBgkqhkiG9w0BAQEF" // a length of two bytes
        "|MI[EFGH][A-Za-z0-9+/]AgEAMA0GCSqGSIb3DQEB)"           // of one
        "[A-Za-z0-9+/]*=*"));
    return line.replace(privateKey, QStringLiteral("（一把私钥，不显示）"));
}

QString trapCode(ConfigTrap trap, const ConfigFindings& findings)
{
    switch (trap) {
    case ConfigTrap::PrivateKeyAsKey:
        return QStringLiteral("private-key-as-public-key");
    case ConfigTrap::ConnectionPropertiesAsMap:
        return QStringLiteral("connection-properties-as-map");
    case ConfigTrap::DecryptSwitchOff:
        // A bare YAML Boolean or number the pool's getProperty never sees as "true".
        return findings.decryptSwitchNotText ? QStringLiteral("yaml-boolean")
                                             : QStringLiteral("decrypt-switch-off");
    case ConfigTrap::FilterOff:
        return QStringLiteral("filter-off");
    case ConfigTrap::DefaultKey:
        return QStringLiteral("default-key");
    case ConfigTrap::KeyFileIgnored:
        return QStringLiteral("key-file-ignored");
    }
    return {};
}

FindingLevel trapLevel(ConfigTrap trap)
{
    // A key file named beside a working key changes nothing the pool does.
    return trap == ConfigTrap::KeyFileIgnored ? FindingLevel::Warning : FindingLevel::Error;
}

ConfigFinding verdictFinding(const ConfigFindings& findings, const QString& verdictLine)
{
    ConfigFinding finding{findings.passwordLine, FindingLevel::Note, QString(), verdictLine};
    switch (findings.verdict) {
    case ConfigVerdict::Decrypts:
        finding.code = verdictCode(findings.verdict);
        break;
    case ConfigVerdict::DoesNotDecrypt:
        // No password where nothing asks for decryption, or XML without the pool's data source:
        // a configuration of something else.
        finding.level =
            (findings.reasonCode == QLatin1String("no-password") && !findings.meansToDecrypt) ||
                    findings.reasonCode == QLatin1String("no-data-source")
                ? FindingLevel::Note
                : FindingLevel::Error;
        finding.code =
            findings.reasonCode.isEmpty() ? verdictCode(findings.verdict) : findings.reasonCode;
        if (findings.reasonLine > 0)
            finding.line = findings.reasonLine;
        break;
    case ConfigVerdict::DecryptionOff:
        // Off where nothing asks for decryption: the password is meant as it stands. Otherwise
        // the pool will log in with the cipher.
        finding.level = findings.meansToDecrypt ? FindingLevel::Error : FindingLevel::Note;
        finding.code = verdictCode(findings.verdict);
        break;
    case ConfigVerdict::Placeholder:
        finding.code = verdictCode(findings.verdict);
        break;
    case ConfigVerdict::KeyOutOfSight:
        finding.level = FindingLevel::Warning;
        finding.code = verdictCode(findings.verdict);
        break;
    }
    return finding;
}

} // namespace

QString verdictCode(ConfigVerdict verdict)
{
    switch (verdict) {
    case ConfigVerdict::Decrypts:
        return QStringLiteral("decrypts");
    case ConfigVerdict::DoesNotDecrypt:
        return QStringLiteral("cannot-decrypt");
    case ConfigVerdict::DecryptionOff:
        return QStringLiteral("decryption-off");
    case ConfigVerdict::Placeholder:
        return QStringLiteral("placeholder");
    case ConfigVerdict::KeyOutOfSight:
        return QStringLiteral("key-out-of-sight");
    }
    return {};
}

QString levelName(FindingLevel level)
{
    switch (level) {
    case FindingLevel::Error:
        return QStringLiteral("error");
    case FindingLevel::Warning:
        return QStringLiteral("warning");
    case FindingLevel::Note:
        return QStringLiteral("note");
    }
    return {};
}

ConfigCheckReport checkReport(const ConfigFindings& findings, const QString& expectedPassword,
                              ConfigFileEncoding encoding, ConfigFormat format)
{
    ConfigCheckReport report;
    report.configuresPool = findings.configuresPool;
    report.verdict = findings.verdict;
    QList<ConfigFinding>& list = report.findings;

    list.append(verdictFinding(findings, verdictLine(findings)));
    if (findings.verdict == ConfigVerdict::Decrypts && !expectedPassword.isEmpty()) {
        const bool same = findings.decrypted == expectedPassword.toUtf8();
        list.append(
            {findings.passwordLine, same ? FindingLevel::Note : FindingLevel::Error,
             same ? QStringLiteral("password-matches") : QStringLiteral("password-mismatch"),
             same ? QStringLiteral("与所填密码一致") : QStringLiteral("与所填密码不一致")});
    }
    // First among the rest: the application would not read the file at all.
    const QString unreadable = unreadableEncodingLine(encoding, format);
    if (!unreadable.isEmpty())
        list.append({0, FindingLevel::Error, QStringLiteral("encoding"), unreadable});
    for (const QString& line : findings.sourceLines)
        list.append({0, FindingLevel::Note, QStringLiteral("setting-source"), line});
    for (qsizetype i = 0; i < findings.traps.size(); ++i) {
        const ConfigTrap trap = findings.traps[i];
        list.append({findings.trapLines.value(i), trapLevel(trap), trapCode(trap, findings),
                     trapText(trap, findings)});
    }
    if (!isAscii(findings.decrypted))
        list.append({findings.passwordLine, FindingLevel::Warning,
                     QStringLiteral("non-ascii-password"), nonAsciiPasswordAdvice()});
    for (const QString& line : boot3DifferenceLines(findings.boot3Differences))
        list.append({0, FindingLevel::Warning, QStringLiteral("boot3-difference"), line});
    list.append({0, FindingLevel::Note, QStringLiteral("scheme"), schemeNote(findings.keySource)});
    for (ConfigFinding& finding : list)
        finding.message = withoutPrivateKeys(std::move(finding.message));
    return report;
}

QStringList reportLines(const ConfigCheckReport& report)
{
    QStringList lines;
    for (const ConfigFinding& finding : report.findings)
        lines.append(finding.message);
    return lines;
}

QStringList findingLines(const ConfigFindings& findings, const QString& expectedPassword)
{
    return reportLines(checkReport(findings, expectedPassword));
}
