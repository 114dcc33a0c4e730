/*
 * Builds the JSON document from the inside out: findings become arrays, each file an object around
 * them, and the totals the summary. A file without a format or data source still has those keys,
 * as null and an empty array, so readers need not test for missing ones. QJsonObject keeps its
 * keys sorted, so the order they are written in here is not the order in the output.
 */
#include "JsonOutput.h"

#include "CheckTotals.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue formatName(const std::optional<ConfigFormat>& format)
{
    if (!format)
        return QJsonValue::Null;
    switch (*format) {
    case ConfigFormat::Properties:
        return QStringLiteral("properties");
    case ConfigFormat::Yaml:
        return QStringLiteral("yaml");
    case ConfigFormat::SpringXml:
        return QStringLiteral("spring-xml");
    case ConfigFormat::TomcatXml:
        return QStringLiteral("tomcat-xml");
    }
    // Covers a value outside the enumerators. The switch has no default, so compilers that warn
    // about unhandled enumerators point here when a format is added.
    return QJsonValue::Null;
}

QJsonArray findingsArray(const QList<ConfigFinding>& findings)
{
    QJsonArray array;
    for (const ConfigFinding& finding : findings)
        array.append(QJsonObject{{QStringLiteral("line"), finding.line},
                                 {QStringLiteral("level"), levelName(finding.level)},
                                 {QStringLiteral("code"), finding.code},
                                 {QStringLiteral("message"), finding.message}});
    return array;
}

QJsonObject fileObject(const FileCheck& check)
{
    QJsonArray dataSources;
    // One today: the data source the 检查 page checks.
    if (check.dataSource) {
        const ConfigCheckReport& report = *check.dataSource;
        // The verdict's text is the message of the first finding, so the order of the report's
        // findings matters here; that message appears again in the findings array. The line is the
        // password's, 0 when unknown.
        dataSources.append(
            QJsonObject{{QStringLiteral("line"), check.passwordLine},
                        {QStringLiteral("verdict"), verdictCode(report.verdict)},
                        {QStringLiteral("verdictText"),
                         report.findings.isEmpty() ? QString() : report.findings.first().message},
                        {QStringLiteral("findings"), findingsArray(report.findings)}});
    }
    return QJsonObject{{QStringLiteral("path"), QDir::toNativeSeparators(check.path)},
                       {QStringLiteral("format"), formatName(check.format)},
                       {QStringLiteral("readable"), check.readable},
                       {QStringLiteral("dataSources"), dataSources},
                       {QStringLiteral("findings"), findingsArray(check.fileFindings)}};
}

} // namespace

QByteArray jsonOutput(const QList<FileCheck>& checks)
{
    QJsonArray files;
    for (const FileCheck& check : checks)
        files.append(fileObject(check));
    const CheckTotals totals = totalsOf(checks);
    // Unread files have no count of their own here: they show as readable false in their entry,
    // and their error finding raises the errors.
    const QJsonObject summary{{QStringLiteral("files"), totals.files},
                              {QStringLiteral("errors"), totals.errors},
                              {QStringLiteral("warnings"), totals.warnings},
                              {QStringLiteral("notes"), totals.notes}};
    // KESTRUNE_VERSION must expand to a quoted string literal, as QStringLiteral takes nothing
    // else.
    const QJsonObject document{{QStringLiteral("tool"), QStringLiteral("kestrune-check")},
                               {QStringLiteral("version"), QStringLiteral(KESTRUNE_VERSION)},
                               {QStringLiteral("files"), files},
                               {QStringLiteral("summary"), summary}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}
