/*
 * Turns an ended run into one status by going through the possible failures in a fixed order, each
 * returning at once. The output is read for values only after the limit, crash and exit code
 * checks have passed, and the values are compared with the password only when all three were
 * found.
 */
#include "RunVerdict.h"

#include "AsciiText.h"
#include "KeySetVerification.h"
#include "KeyToolErrors.h"

RunVerdict judgeRun(const EndedRun& run, const QString& password)
{
    RunVerdict verdict;
    GenerateReport& report = verdict.report;
    // Comes before the exit code, which says nothing useful about a child that was stopped for
    // writing too much.
    if (run.stoppedAtBytes > 0) {
        report.status = GenerateStatus::OutputTooLarge;
        report.outputLimit = run.stoppedAtBytes;
        return verdict;
    }
    if (run.crashed || run.exitCode != 0) {
        // Whatever it printed before failing may be half a set (a password too long for the
        // key comes after both keys were printed).
        if (isPasswordTooLongError(run.errorOutput)) {
            report.status = GenerateStatus::PasswordTooLong;
        } else {
            report.status = GenerateStatus::ToolFailed;
            // A crash is reported as -1 whatever exit code came with it.
            report.exitCode = run.crashed ? -1 : run.exitCode;
            report.detail = firstErrorLine(run.errorOutput);
        }
        return verdict;
    }

    // Stored in the verdict right away, so the values found are returned even when a later check
    // fails.
    const ExtractedValues& values = verdict.values = ExtractValues(run.standardOutput);
    for (const auto& [value, marker] : {std::pair{&values.privateKey, PrivateKeyMarker},
                                        std::pair{&values.publicKey, PublicKeyMarker},
                                        std::pair{&values.password, PasswordMarker}}) {
        if (!*value)
            report.missing.append(QString::fromLatin1(marker));
    }
    if (!report.missing.isEmpty()) {
        report.status = GenerateStatus::ValueMissing;
        return verdict;
    }
    // The dereferences rely on the return above: an empty missing list means each value is
    // present.
    report.check =
        verifyKeySet({*values.privateKey, *values.publicKey, *values.password}, password);
    if (report.check != KeySetCheck::Verified) {
        report.status = GenerateStatus::VerificationFailed;
        return verdict;
    }
    report.status = GenerateStatus::Verified;
    report.nonAsciiPassword = !isAscii(password);
    return verdict;
}
