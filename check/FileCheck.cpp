#include "FileCheck.h"

#include "CheckThreadRun.h"
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "JavaProperties.h"
#include "XmlDataSource.h"

#include <QFileInfo>

namespace {

// A setting's last name, spelt as Spring Boot's loose binding compares it.
QString boundName(const QString& key)
{
    QString name = key.mid(key.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    name.remove(QLatin1Char('-'));
    name.remove(QLatin1Char('_'));
    return name;
}

// Whether a walked file that is not Spring Boot's own names the pool's data source: a
// properties file setting the pool's filters or connection properties, an XML text with a
// DruidDataSource bean or a Resource the pool's factory makes. An XML text that cannot be read
// but names the pool's class is the pool's, so that its mistake is reported.
bool namesDataSource(const QString& text, ConfigFormat format)
{
    if (format == ConfigFormat::SpringXml || format == ConfigFormat::TomcatXml) {
        QString error;
        return xmlDataSourceEntries(text, format, &error).has_value() ||
               text.contains(QLatin1String("com.alibaba.druid.pool.DruidDataSource"));
    }
    if (format != ConfigFormat::Properties)
        return false;
    const std::optional<PropertyEntries> entries = loadJavaProperties(text);
    if (!entries)
        return false;
    for (const auto& [key, value] : *entries) {
        const QString name = boundName(key);
        if (name == QLatin1String("filters") || name == QLatin1String("connectionproperties"))
            return true;
    }
    return false;
}

ConfigFinding fileFinding(FindingLevel level, const QString& code, const QString& message)
{
    return {0, level, code, message};
}

} // namespace

std::optional<FileCheck> checkFile(const QString& path, FileOrigin origin,
                                   const FileCheckInputs& inputs)
{
    FileCheck check;
    check.path = path;
    const ConfigFileText file = readConfigFile(path);
    if (!file.ok) {
        // A walked file of another name may be anything: not knowing, it is left alone.
        if (origin == FileOrigin::WalkedOther)
            return std::nullopt;
        const bool tooLarge = file.problem == ConfigFileProblem::TooLarge;
        check.fileFindings.append(fileFinding(
            FindingLevel::Error,
            tooLarge ? QStringLiteral("too-large") : QStringLiteral("unreadable"), file.error));
        return check;
    }
    check.readable = true;
    const ConfigFormat format = detectConfigFormat(file.text, QFileInfo(path).fileName());
    check.format = format;

    bool skipped = false;
    std::optional<ConfigCheckReport> report;
    int passwordLine = 0;
    // Everything that reads the text runs on the check's thread; the decrypted password stays
    // there, and only the report, which never holds it, comes back.
    runOnCheckThread([&] {
        if (origin == FileOrigin::WalkedOther && !namesDataSource(file.text, format)) {
            skipped = true;
            return;
        }
        const ConfigFindings findings =
            checkConfiguration(file.text, format, CheckInputs{inputs.keyApart});
        report = checkReport(findings, inputs.expectedPassword, file.encoding, format);
        passwordLine = findings.passwordLine;
    });
    if (skipped)
        return std::nullopt;
    if (!report->configuresPool) {
        if (origin != FileOrigin::Named)
            return std::nullopt;
        check.fileFindings.append(fileFinding(FindingLevel::Note, QStringLiteral("no-data-source"),
                                              QStringLiteral("这份配置里没有找到连接池的数据源")));
        return check;
    }
    check.dataSource = std::move(report);
    check.passwordLine = passwordLine;
    return check;
}
