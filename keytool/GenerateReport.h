#pragma once

#include "KeySetVerification.h"

#include <QString>
#include <QStringList>

// How a press of Generate ended, in the terms the status bar tells the user.
enum class GenerateStatus
{
    Verified,            // the three values are in their fields and belong together
    PathNotAFile,        // the jar path names no regular file; nothing was started
    ArgumentNotCarried,  // the command line cannot carry the jar path; not started
    JavaNotFound,        // no Java launcher anywhere the finder looks (JavaFinder.h)
    PipeFailed,          // the child's pipes could not be made
    ProcessFailed,       // the launcher could not be started
    PasswordTooLong,     // the tool refused a password longer than one key block
    ToolFailed,          // the tool ended with an error
    OutputTooLarge,      // the tool wrote more than a run keeps and was stopped
    ValueMissing,        // the tool's output lacks one or more of the three values
    VerificationFailed,  // the values do not form a consistent set for the password
    PathHasSeparator,    // the jar path holds the class path separator; not started
    LauncherUnavailable, // our launcher class could not be put in place; not started
};

struct GenerateReport
{
    GenerateStatus status = GenerateStatus::Verified;
    KeySetCheck check = KeySetCheck::Verified; // VerificationFailed: the failed check
    int exitCode = 0;                          // ToolFailed: -1 when the tool crashed
    qint64 outputLimit = 0;                    // OutputTooLarge: the bytes a run keeps
    // ToolFailed: first line of the errors; PathNotAFile: the path; LauncherUnavailable: why
    QString detail;
    QStringList missing;           // ValueMissing: the markers not found
    bool nonAsciiPassword = false; // Verified: the pool's JVM must decode it as UTF-8
};

// The status bar's text for a finished press.
QString statusText(const GenerateReport& report);

// The message box for a jar path that Java would split at the class path separator.
QString pathSeparatorMessage();

// The status bar's text while the tool runs.
QString runningStatusText(int elapsedSeconds);
