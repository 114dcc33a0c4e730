#pragma once

#include "ConfigFileRead.h"
#include "ConfigFindings.h"

#include <QList>
#include <QString>

// How much a finding matters to a build that checks its configuration.
enum class FindingLevel
{
    Error,   // the pool will not log in as meant, or the password is as good as plain
    Warning, // it works, but something is off or read otherwise elsewhere
    Note,    // for information
};

// One line of the check's findings, as the 检查 page shows it, with where it points in the text
// (a 1-based line; 0 when it concerns no single line) and a stable code for tools.
struct ConfigFinding
{
    int line = 0;
    FindingLevel level = FindingLevel::Note;
    QString code;
    QString message;
};

// The findings of one configuration text, verdict first, in the order the page lists them.
struct ConfigCheckReport
{
    // False when the text sets nothing the pool's config filter reads (no password, filters,
    // connection properties or -Ddruid.config.* option): a configuration of something else.
    bool configuresPool = true;
    ConfigVerdict verdict = ConfigVerdict::DoesNotDecrypt;
    QList<ConfigFinding> findings;
};

// The findings' lines with their levels, codes and text lines: the verdict (with its reason),
// the match with the expected password when one is given and the pool decrypts, the line on a
// file encoding the application cannot read (for a file read in that encoding), where the
// settings came from, one line per trap with its fix, advice for a non-ASCII password, the
// Spring Boot 3 differences and what the scheme protects. A decrypted password is never in
// them; the expected password only decides whether it matches.
ConfigCheckReport checkReport(const ConfigFindings& findings, const QString& expectedPassword,
                              ConfigFileEncoding encoding = ConfigFileEncoding::Utf8,
                              ConfigFormat format = ConfigFormat::Properties);

// The report's text lines, as the page lists them.
QStringList reportLines(const ConfigCheckReport& report);
// The lines of a text's findings, for a text not read from a file.
QStringList findingLines(const ConfigFindings& findings, const QString& expectedPassword);

// Stable names for tools: the verdict's ("decrypts", "cannot-decrypt", ...) and a level's
// ("error", "warning", "note").
QString verdictCode(ConfigVerdict verdict);
QString levelName(FindingLevel level);
