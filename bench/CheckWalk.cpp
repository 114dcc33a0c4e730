/*
 * Times a command-line check over a generated folder tree and over one file of it, against two
 * yardsticks: plain reading of the tree and the program's bare start. The tree is written first,
 * then one run outside the samples proves from the printed summary that the walk covered the
 * expected files. Only after that are the commands timed in interleaved pairs. All of them go
 * through the same process helper, so each time includes starting the process.
 */
#include "CheckWalk.h"

#include "ConfigTree.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Run
{
    double ms = 0;
    int exitCode = 0;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging the channels puts error output into the text that the exceptions quote.
    process.setProcessChannelMode(QProcess::MergedChannels);
    const Clock::time_point start = Clock::now();
    process.start(program, arguments);
    // waitForFinished is also false when the program could not be started, so a wrong path ends
    // here as well as a run over two minutes or a crash.
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit)
        throw BenchError(
            (program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString() +
            " did not end normally: " + process.errorString().toStdString());
    Run result;
    // Taken before the output is read and decoded, which keeps that work out of the figure.
    result.ms = toMs(Clock::now() - start);
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// A check's exit status is 0 or 1 by its findings; 2 means it could not read what it was
// given, and then nothing was measured.
double checkRun(const QString& program, const QStringList& arguments)
{
    const Run result = run(program, arguments);
    if (result.exitCode != 0 && result.exitCode != 1)
        throw BenchError("kestrune-check " + arguments.join(QLatin1Char(' ')).toStdString() +
                         " ended with " + std::to_string(result.exitCode) + ": " +
                         result.output.left(2000).toStdString());
    return result.ms;
}

QString lastLine(const QString& text)
{
    // Without the trim, output ending in a newline would give an empty last element: "a\nb\n" must
    // yield "b".
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

} // namespace

CheckWalkFigures measureCheckWalk(const QString& program, int modules, int pairs)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw BenchError("no temporary folder for the tree");
    const QString root = folder.path() + QStringLiteral("/repository");
    const ConfigTree tree =
        writeConfigTree(root, modules, QStringLiteral(KESTRUNE_FIXTURES "/keyset-512-a.txt"));

    CheckWalkFigures figures;
    figures.treeFiles = tree.files;

    // The walk must have read the pool's files and left the skipped folders alone; otherwise
    // the figure would time something else. Files it reads and finds no data source in may
    // count as checked too, so the bound is loose above.
    const Run first = run(program, {root});
    figures.treeSummary = lastLine(first.output);
    static const QRegularExpression summary(QStringLiteral("检查了 (\\d+) 个文件"));
    const QRegularExpressionMatch match = summary.match(figures.treeSummary);
    if (!match.hasMatch())
        throw BenchError("kestrune-check printed no summary over the tree, but: " +
                         figures.treeSummary.toStdString());
    figures.checkedFiles = match.captured(1).toInt();
    // With one module the tree has 25 files, 6 of them pool configurations and 5 in skipped
    // folders, so a count from 6 to 20 is accepted.
    if (figures.checkedFiles < tree.poolFiles ||
        figures.checkedFiles > tree.files - tree.skippedFiles)
        throw BenchError("kestrune-check checked " + std::to_string(figures.checkedFiles) +
                         " files of the tree; its pool configurations are " +
                         std::to_string(tree.poolFiles) + ", " + std::to_string(tree.skippedFiles) +
                         " more are in skipped folders");

    const auto overTree = [&] { return checkRun(program, {root}); };
    const auto overOne = [&] { return checkRun(program, {tree.oneFile}); };
    // The shell takes the argument after the script as $0, hence the extra "sh" that makes root
    // $1. find has no exclusions, so this side also reads the folders the check skips. Only
    // standard output is discarded; error messages still reach the exception.
    const auto reading = [&] {
        const Run result = run(QStringLiteral("/bin/sh"),
                               {QStringLiteral("-c"),
                                QStringLiteral("find \"$1\" -type f -exec cat {} + >/dev/null"),
                                QStringLiteral("sh"), root});
        if (result.exitCode != 0)
            throw BenchError("find and cat over the tree failed: " + result.output.toStdString());
        return result.ms;
    };
    const auto start = [&] {
        const Run result = run(program, {QStringLiteral("--version")});
        if (result.exitCode != 0)
            throw BenchError("kestrune-check --version ended with " +
                             std::to_string(result.exitCode));
        return result.ms;
    };
    // overTree and overOne are timed anew for each comparison, so both sides of a pair come from
    // the same stretch of time.
    figures.treeAgainstOneMs = runInterleaved(pairs, overTree, overOne);
    figures.treeAgainstReadingMs = runInterleaved(pairs, overTree, reading);
    figures.oneAgainstStartMs = runInterleaved(pairs, overOne, start);
    return figures;
}
