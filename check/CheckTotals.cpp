/*
 * Turns the checks into counts and the counts into an exit status, with allFindings as the one
 * place that joins a file's own findings to its data source's.
 */
#include "CheckTotals.h"

QList<ConfigFinding> allFindings(const FileCheck& check)
{
    QList<ConfigFinding> findings = check.fileFindings;
    if (check.dataSource)
        findings.append(check.dataSource->findings);
    return findings;
}

CheckTotals totalsOf(const QList<FileCheck>& checks)
{
    CheckTotals totals;
    totals.files = checks.size();
    for (const FileCheck& check : checks) {
        if (!check.readable)
            ++totals.unread;
        for (const ConfigFinding& finding : allFindings(check)) {
            switch (finding.level) {
            case FindingLevel::Error:
                ++totals.errors;
                break;
            case FindingLevel::Warning:
                ++totals.warnings;
                break;
            case FindingLevel::Note:
                ++totals.notes;
                break;
            }
        }
    }
    return totals;
}

int exitStatus(const CheckTotals& totals)
{
    // Tested first because an unread file also carries an error finding: a single unread file
    // gives unread 1 and errors 1, and must end as 2.
    if (totals.unread > 0)
        return 2;
    return totals.errors > 0 ? 1 : 0;
}
