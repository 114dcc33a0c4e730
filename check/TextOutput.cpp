/*
 * Builds the lines in one pass over the findings, then adds a summary that totalsOf counts
 * separately from the checks.
 */
#include "TextOutput.h"

#include "CheckTotals.h"

#include <QDir>

QString textOutput(const QList<FileCheck>& checks, bool quiet)
{
    QString text;
    for (const FileCheck& check : checks) {
        const QString file = QDir::toNativeSeparators(check.path);
        for (const ConfigFinding& finding : allFindings(check)) {
            if (quiet && finding.level == FindingLevel::Note)
                continue;
            text += file;
            if (finding.line > 0)
                text += QLatin1Char(':') + QString::number(finding.line);
            // The three strings are filled in by one arg call, so a "%1" inside a message stays as
            // it is; chained calls would replace it.
            text += QStringLiteral(": %1: %2 [%3]\n")
                        .arg(levelName(finding.level), finding.message, finding.code);
        }
    }
    const CheckTotals totals = totalsOf(checks);
    text += QStringLiteral("检查了 %1 个文件：%2 个错误，%3 个警告，%4 条提示\n")
                .arg(totals.files)
                .arg(totals.errors)
                .arg(totals.warnings)
                .arg(totals.notes);
    return text;
}
