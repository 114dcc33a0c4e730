// Kestrune's benchmark: every figure is a ratio of Kestrune against a reference measured
// side by side in the same run, so a busy machine slows both sides alike.
//
// Usage: kestrune_bench [--pairs N] [--figures 1234567] [--flood-bytes N] [--samples]
//                       [--check-program PATH]
// Run it through scripts/bench.sh, which builds it and gives it a private X server.

#include "AccessibleFlood.h"
#include "ApplicationSetup.h"
#include "CaptureThroughput.h"
#include "CheckTyping.h"
#include "CheckWalk.h"
#include "GenerateLatency.h"
#include "MisbehavingTool.h"
#include "PlainMessage.h"
#include "StartUp.h"
#include "Unit1.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// At most, Kestrune / the bare command: a press with a JVM waiting in reserve, and one that
// starts its own.
constexpr double ReserveGenerateGoal = 0.25;
// A press that starts its own JVM may cost a fifth more than the bare command: against 500 ms it
// may take up to 600 ms.
constexpr double ColdGenerateGoal = 1.2;
// The one ratio here where more is better, so it is compared with >= while the others use <=.
constexpr double CaptureRateGoal = 0.8;    // at least, Kestrune's rate / the widget's
// Shared by the floods of figures 2, 4 and 5 and the pastes of figure 6. It is held against the
// longest wait, not a median, so a single stall is enough to miss it.
constexpr double EventDelayGoalMs = 100;   // at most, worst wait during the flood
constexpr double StartUpGoal = 1.15;       // at most, Kestrune / the Chinese text window
constexpr double MemoryGoal = 1.08;        // at most, Kestrune / the Chinese text window
// Checked for both calls separately, each on its own row of figure 4.
constexpr double StopGoalMs = 200;         // at most, Exit or a second press in a flood
// An absolute limit, since figure 4 has no reference side to form a ratio with.
constexpr double FloodMemoryGoalMiB = 512; // at most, peak memory with a misbehaving tool
// Held against the median key press; the slowest one is printed without a goal.
constexpr double TypingGoalMs = 30;        // at most, key press to drawn in a 1 MiB text

// Figure 7's repository: 40 modules of 25 files.
constexpr int CheckTreeModules = 40;

// Figure 4's cases.
constexpr MisbehavingCase MisbehavingCases[] = {
    {"256 MiB of lines", "flood", 256LL * 1024 * 1024},
    {"256 MiB of lines on stderr", "flood-stderr", 256LL * 1024 * 1024},
    {"64 MiB without a line break", "flood-unbroken", 64LL * 1024 * 1024},
};

// 16 MiB, cut down to whole 100-character lines.
constexpr qint64 DefaultFloodBytes = 16 * 1024 * 1024 / 100 * 100;

// Pairs per figure unless --pairs says otherwise: the JVM's own run time wanders by several
// per cent, so the 5% latency goal gets more pairs than the others.
constexpr int DefaultLatencyPairs = 31;
// Figure 6 takes three times this many key presses, 33 by default.
constexpr int DefaultPairs = 11;

// What the command line asks for. A field keeps its default unless its option is given, and an
// option given twice keeps the last value.
struct Options
{
    int pairs = 0; // 0: the defaults above
    // Each figure is looked up by its digit, so the order of digits here changes nothing: the
    // figures run in the order main has them, with 5 last.
    QString figures = QStringLiteral("1234567");
    qint64 floodBytes = DefaultFloodBytes;
    bool samples = false; // every pair's figures too, on standard error
    // Figure 7's program: the one built beside the bench, or another copy (an installed one).
    QString checkProgram = QStringLiteral(KESTRUNE_CHECK_BINARY);
};

// Reads the arguments as name and value pairs, with --samples as the one option without a value.
// An unknown name, a missing value or a bad number throws the usage text, which main prints before
// it returns 1.
Options parseOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Empty when the name is the last argument; the check at the end of the loop then turns
        // that into the usage error.
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (name == QLatin1String("--samples")) {
            options.samples = true;
            // Skips the extra step at the end of the loop, which would otherwise swallow the
            // argument after --samples.
            continue;
        }
        bool ok = true;
        if (name == QLatin1String("--pairs"))
            options.pairs = value.toInt(&ok);
        else if (name == QLatin1String("--figures"))
            options.figures = value;
        else if (name == QLatin1String("--flood-bytes"))
            options.floodBytes = value.toLongLong(&ok);
        else if (name == QLatin1String("--check-program"))
            options.checkProgram = value;
        else
            ok = false;
        // One check for every option that takes a value. "--pairs 0" passes and means the
        // defaults, while a flood needs at least one byte.
        if (!ok || value.isEmpty() || options.pairs < 0 || options.floodBytes < 1)
            throw BenchError("usage: kestrune_bench [--pairs N] [--figures 1234567] "
                             "[--flood-bytes N] [--samples] [--check-program PATH]");
        // Steps over the value just used. For "--pairs 5 --samples", i goes from 1 to 2 here and
        // to 3 by the loop, which is --samples.
        ++i;
    }
    return options;
}

// Divides index by index, so both lists must hold their samples in the same order of pairs: {120,
// 130} over {100, 100} gives {1.2, 1.3}. Entries past the shorter list are left out.
std::vector<double> ratios(const std::vector<double>& numerators,
                           const std::vector<double>& denominators)
{
    std::vector<double> result;
    for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i)
        result.push_back(numerators[i] / denominators[i]);
    return result;
}

// An empty list gives 0, because max_element would return end() there, which must not be
// dereferenced.
double worst(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The pattern must take exactly one double, as snprintf cannot check it. The result is cut at 63
// characters, so longer titles have to be put together outside.
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Goes to standard error so that the table on standard output can be saved without the raw samples
// in it. Does nothing unless --samples was given.
void printSamples(bool wanted, const char* name, const PairedSamples& samples)
{
    if (!wanted)
        return;
    std::fprintf(stderr, "%s, pair by pair (Kestrune / reference):", name);
    for (std::size_t i = 0; i < samples.a.size() && i < samples.b.size(); ++i)
        std::fprintf(stderr, " %.1f/%.1f", samples.a[i], samples.b[i]);
    std::fprintf(stderr, "\n");
}

// Prints one line of the table. The cells arrive as finished text, and an empty string keeps its
// column's place. The widths are minimums: a longer cell is not cut but pushes the rest of its
// line to the right.
void row(const std::string& figure, const std::string& pairs, const std::string& kestrune,
         const std::string& reference, const std::string& ratio, const std::string& goal,
         const std::string& verdict)
{
    std::printf("%-36s %5s %14s %12s %8s %10s  %s\n", figure.c_str(), pairs.c_str(),
                kestrune.c_str(), reference.c_str(), ratio.c_str(), goal.c_str(), verdict.c_str());
    // A figure can take minutes, so each row is pushed out as soon as it is known, even when
    // standard output is a file or a pipe.
    std::fflush(stdout);
}

// The caller makes the comparison, since some goals are upper limits and one is a lower limit.
std::string verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// Figure 2's rows, and figure 5's: the same measurement with the accessibility bridge off and
// on.
void captureRows(const std::string& title, int pairs, const CaptureSamples& capture)
{
    // The real size, not a rounded one: the default 16777200 bytes come to just under 16 MiB and
    // print as 16.
    const double mib = capture.bytes / (1024.0 * 1024.0);
    // Rates over the same text: Kestrune's rate / the widget's = widget's time / Kestrune's
    // time.
    const double ratio = median(ratios(capture.ms.b, capture.ms.a));
    // The title is itself a pattern that takes the size in MiB. The factor 1000 turns milliseconds
    // into seconds: 16 MiB in 200 ms is 80 MiB/s. The ratio is the median of the pairs' ratios, so
    // it need not equal one printed rate divided by the other.
    row(format(title.c_str(), mib), std::to_string(pairs),
        format("%.1f MiB/s", mib * 1000 / median(capture.ms.a)),
        format("%.1f MiB/s", mib * 1000 / median(capture.ms.b)), format("%.2fx", ratio),
        format(">= %.2fx", CaptureRateGoal), verdict(ratio >= CaptureRateGoal));
    row("    time, press to fields filled", "", format("%.0f ms", median(capture.ms.a)),
        format("%.0f ms", median(capture.ms.b)), "", "", "");
    // The longest wait over all runs decides the verdict. The median run's wait stands in
    // brackets, which shows whether a high figure was one run or the usual case.
    const double worstDelay = worst(capture.worstEventDelayMs);
    row("    worst event delay in the flood", "",
        format("%.0f ms", worstDelay) + format(" (%.0f)", median(capture.worstEventDelayMs)), "",
        "", format("<= %.0f ms", EventDelayGoalMs), verdict(worstDelay <= EventDelayGoalMs));
}

// Iterating a Qt map this way visits its values, here the count for each kind of event, and not
// its keys.
double total(const EventCounts& events)
{
    double sum = 0;
    for (double count : events)
        sum += count;
    return sum;
}

} // namespace

// Serves three kinds of process: one case of figure 4, the process of figure 5, and the bench
// proper, which starts the other two. The set-up at the top is shared, so the window is measured
// in the same look in each of them. A BenchError from any of them ends up in the one handler at
// the bottom.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    try {
        // The window as the program sets it up, in its look.
        setUpApplication(app);
        trySetStyle(app, QString::fromLatin1(DefaultStyleName));
        // Collects the text the observer is handed. The checks further down fail the bench when it
        // is not empty, because a run that made the window complain is not the run that was meant
        // to be timed.
        QStringList messages;
        PlainMessage::setObserver([&](const QString& text) { messages.append(text); });

        // One case of figure 4, in a process of its own.
        if (app.arguments().size() == 4 && app.arguments().at(1) == QLatin1String("--misbehaving"))
            return runMisbehavingCase(app.arguments().at(2), app.arguments().at(3).toLongLong());
        // Figure 5, in a process with the accessibility bridge on.
        if (app.arguments().size() == 5 &&
            app.arguments().at(1) == QLatin1String("--accessible-flood")) {
            // The messages are looked at after the run, and the status is passed on when there
            // were none; otherwise the throw makes the exit code 1.
            const int status =
                runAccessibleCapture(app.arguments().at(2), app.arguments().at(3).toInt(),
                                     app.arguments().at(4).toLongLong());
            if (!messages.isEmpty())
                throw BenchError("the window said: " +
                                 messages.join(QLatin1String(" / ")).toStdString());
            return status;
        }

        // Comes after the two child modes, whose first arguments parseOptions would refuse as
        // unknown.
        const Options options = parseOptions(app.arguments());

        // Without --pairs this gives 31 pairs for figure 1 and 11 for the rest. "--pairs 5" sets
        // both to 5.
        const int latencyPairs = options.pairs ? options.pairs : DefaultLatencyPairs;
        const int pairs = options.pairs ? options.pairs : DefaultPairs;
        std::printf("Kestrune bench: Qt %s, platform %s; interleaved pairs (one warm-up pair "
                    "dropped), medians\n\n",
                    qVersion(), qPrintable(QGuiApplication::platformName()));
        // The headings go through row() too, so they line up with the cells under them.
        row("figure", "pairs", "Kestrune", "reference", "ratio", "goal", "");

        // Figures 1 and 2 share one form. It lives in this block alone, so it is gone before the
        // later figures start their own processes and windows.
        if (options.figures.contains(QLatin1Char('1')) ||
            options.figures.contains(QLatin1Char('2'))) {
            TForm1 form;
            form.showCentred();
            // Runs the event loop for 200 ms, so that the work of showing the window for the first
            // time is done before the first press is timed.
            QEventLoop settle;
            QTimer::singleShot(200, &settle, &QEventLoop::quit);
            settle.exec();

            if (options.figures.contains(QLatin1Char('1'))) {
                // Each kind of press gets its own full set of pairs, with the bare command
                // measured again beside it, so no row leans on a reference from another time.
                for (const PressKind kind : {PressKind::JvmInReserve, PressKind::JarNamedBefore,
                                             PressKind::NoJvmWaiting}) {
                    const LatencySamples latency = measureGenerateLatency(form, latencyPairs, kind);
                    const PairedSamples& ms = latency.ms;
                    const char* name = kind == PressKind::JvmInReserve
                                           ? "1 Generate, later presses, JVM in reserve [1]"
                                       : kind == PressKind::JarNamedBefore
                                           ? "1 Generate, first press, jar named 2 s before [1]"
                                           : "1 Generate, jar named at the press [1]";
                    printSamples(options.samples, name, ms);
                    // Each press is divided by the bare command of its own pair before the median
                    // is taken: 60 ms against 500 ms is 0.12, within the goal of 0.25. A slow
                    // spell that hits both halves of a pair mostly cancels out.
                    const double ratio = median(ratios(ms.a, ms.b));
                    const double goal =
                        kind == PressKind::NoJvmWaiting ? ColdGenerateGoal : ReserveGenerateGoal;
                    row(name, std::to_string(latencyPairs), format("%.0f ms", median(ms.a)),
                        format("%.0f ms", median(ms.b)), format("%.3fx", ratio),
                        format("<= %.2fx", goal), verdict(ratio <= goal));
                    // Indexes b by the length of a, so the two lists must hold one entry each per
                    // pair.
                    std::vector<double> differences;
                    for (std::size_t i = 0; i < ms.a.size(); ++i)
                        differences.push_back(ms.a[i] - ms.b[i]);
                    // The sign is printed on purpose: a minus means the press was faster than the
                    // bare command.
                    row("    difference, pair by pair", "", format("%+.1f ms", median(differences)),
                        "", "", "", "");
                    row("    press / start() call returned", "",
                        format("%.1f ms", median(latency.startCallMs.a)),
                        format("%.1f ms", median(latency.startCallMs.b)), "", "", "");
                    // Has no reference, as the bare command has no fields to fill.
                    row("    child exit seen to fields filled", "",
                        format("%.1f ms", median(latency.afterChildMs)), "", "", "", "");
                    // The samples are in KiB, hence the division for a figure in MiB.
                    row("    JVM waiting in reserve, resident", "",
                        format("%.1f MiB", median(latency.reserveKiB) / 1024), "", "", "", "");
                }
            }
            if (options.figures.contains(QLatin1Char('2'))) {
                // Uses the same form as figure 1, after its presses, when both figures are asked
                // for.
                const CaptureSamples capture =
                    measureCaptureThroughput(form, pairs, options.floodBytes);
                printSamples(options.samples, "Capture, ms", capture.ms);
                captureRows("2 Capture throughput, %.0f MiB [2]", pairs, capture);
            }
            // Looked at once for both figures, after their rows are out. A message therefore does
            // not hold back the rows, but it does end the bench with an error.
            if (!messages.isEmpty())
                throw BenchError("the window said: " +
                                 messages.join(QLatin1String(" / ")).toStdString());
        }

        if (options.figures.contains(QLatin1Char('3'))) {
            // Here pairs is the number of rounds kept; each round starts three programs.
            const StartUpSamples start = measureStartUp(pairs);
            printSamples(options.samples, "Start-up to first frame, ms", start.shownMs);
            printSamples(options.samples, "Start-up to mapped, ms", start.mappedMs);
            printSamples(options.samples, "Peak memory, MiB", start.peakMiB);
            // Puts Kestrune's samples beside the text window's. Both lists got one entry per kept
            // round, so the same index means the same round and the ratios stay within it.
            const PairedSamples textShownMs{start.shownMs.a, start.textShownMs};
            const PairedSamples textPeakMiB{start.peakMiB.a, start.textPeakMiB};
            printSamples(options.samples, "Start-up to first frame against the text window, ms",
                         textShownMs);
            printSamples(options.samples, "Peak memory against the text window, MiB", textPeakMiB);
            // The goals are against the window with one Chinese label in the form's font: what
            // Kestrune costs beyond showing Chinese text at all. The bare window is context.
            const double timeRatio = median(ratios(textShownMs.a, textShownMs.b));
            const double memoryRatio = median(ratios(textPeakMiB.a, textPeakMiB.b));
            // The verdict rests on the text window's ratio. The absolute times beside it are each
            // side's own median.
            row("3 Start-up to first frame [3][4]", std::to_string(pairs),
                format("%.0f ms", median(textShownMs.a)), format("%.0f ms", median(textShownMs.b)),
                format("%.2fx", timeRatio), format("<= %.2fx", StartUpGoal),
                verdict(timeRatio <= StartUpGoal));
            // Goal and verdict stay empty: this row and the next are there to be read beside the
            // judged one.
            row("    against a bare window [3]", "", format("%.0f ms", median(start.shownMs.a)),
                format("%.0f ms", median(start.shownMs.b)),
                format("%.2fx", median(ratios(start.shownMs.a, start.shownMs.b))), "", "");
            row("    to window mapped, bare window", "",
                format("%.0f ms", median(start.mappedMs.a)),
                format("%.0f ms", median(start.mappedMs.b)),
                format("%.2fx", median(ratios(start.mappedMs.a, start.mappedMs.b))), "", "");
            // Peak memory is judged the same way, round by round against the text window, with a
            // tighter limit than the time.
            row("  Peak memory, VmHWM [3][4]", std::to_string(pairs),
                format("%.1f MiB", median(textPeakMiB.a)),
                format("%.1f MiB", median(textPeakMiB.b)), format("%.2fx", memoryRatio),
                format("<= %.2fx", MemoryGoal), verdict(memoryRatio <= MemoryGoal));
            row("    against a bare window [3]", "", format("%.1f MiB", median(start.peakMiB.a)),
                format("%.1f MiB", median(start.peakMiB.b)),
                format("%.2fx", median(ratios(start.peakMiB.a, start.peakMiB.b))), "", "");
        }

        if (options.figures.contains(QLatin1Char('4'))) {
            for (const MisbehavingCase& flood : MisbehavingCases) {
                // One run per case, hence "1" in the pairs column and no medians. A child that
                // fails or hangs throws, so the cases after it are not run.
                const MisbehavingFigures figures = measureMisbehavingTool(flood);
                row(std::string("4 ") + flood.name + " [5]", "1",
                    format("%.0f MiB", figures.peakMiB), "", "",
                    format("<= %.0f MiB", FloodMemoryGoalMiB),
                    verdict(figures.peakMiB <= FloodMemoryGoalMiB));
                // Covers the first run of the case from press to end, not the two floods that
                // follow it.
                row("    worst event delay in the run", "", format("%.0f ms", figures.worstDelayMs),
                    "", "", format("<= %.0f ms", EventDelayGoalMs),
                    verdict(figures.worstDelayMs <= EventDelayGoalMs));
                row("    second press during it", "", format("%.0f ms", figures.secondPressMs), "",
                    "", format("<= %.0f ms", StopGoalMs),
                    verdict(figures.secondPressMs <= StopGoalMs));
                row("    Exit during it", "", format("%.0f ms", figures.exitMs), "", "",
                    format("<= %.0f ms", StopGoalMs), verdict(figures.exitMs <= StopGoalMs));
                // Printed outside the table, since a status message can be longer than any column.
                std::printf("    status: %s\n", qPrintable(figures.status));
            }
        }

        if (options.figures.contains(QLatin1Char('6'))) {
            // A key press is a short thing to time, and three times the usual pairs give the
            // median more to rest on.
            const TypingSamples typing = measureCheckTyping(pairs * 3);
            printSamples(options.samples, "Typing in 1 MiB, ms", typing.ms);
            // The verdict is on this time in milliseconds. The ratio to the plain widget is shown,
            // but nothing is decided by it.
            const double kestrune = median(typing.ms.a);
            row(format("6 Typing at the end of %.1f MiB [7]", typing.textMiB),
                std::to_string(pairs * 3), format("%.1f ms", kestrune),
                format("%.1f ms", median(typing.ms.b)),
                format("%.2fx", median(ratios(typing.ms.a, typing.ms.b))),
                format("<= %.0f ms", TypingGoalMs), verdict(kestrune <= TypingGoalMs));
            row("    slowest key press", "", format("%.1f ms", worst(typing.ms.a)),
                format("%.1f ms", worst(typing.ms.b)), "", "", "");
            // The entries must all have the same type for the list to be deduced, which std::pair
            // ensures by turning each title into a const char*. All three texts are made before
            // the first paste and kept until the loop ends.
            for (const auto& [name, text] :
                 {std::pair{"6 Paste 1 MiB of short lines [8]", oneMegabyte()},
                  std::pair{"6 Paste one line of 1 MiB [8]", oneLongLine()},
                  std::pair{"6 Paste 8 MB of short lines [8]", eightMegabytes()}}) {
                const PasteFigures paste = measureCheckPaste(text);
                // The limit stands twice, in the goal's text and in the comparison, and the two
                // have to be changed together.
                row(name, "1", format("%.0f ms", paste.pasteMs), "", "", "<= 1000 ms",
                    verdict(paste.pasteMs <= 1000));
                // The wait is measured after the paste has returned, so a paste that is quick but
                // leaves a stall behind still misses a goal.
                row("    worst event delay after it", "", format("%.0f ms", paste.worstDelayMs), "",
                    "", format("<= %.0f ms", EventDelayGoalMs),
                    verdict(paste.worstDelayMs <= EventDelayGoalMs));
            }
            // Anything left by figures 1 and 2 has already ended the bench, so a message found
            // here came later.
            if (!messages.isEmpty())
                throw BenchError("the window said: " +
                                 messages.join(QLatin1String(" / ")).toStdString());
        }

        if (options.figures.contains(QLatin1Char('7'))) {
            // The tree has CheckTreeModules modules of 25 files, 1000 in all, of which the program
            // checks a part. The rows use the counts that come back, not these constants.
            const CheckWalkFigures walk =
                measureCheckWalk(options.checkProgram, CheckTreeModules, pairs);
            printSamples(options.samples, "kestrune-check, tree / one file, ms",
                         walk.treeAgainstOneMs);
            printSamples(options.samples, "kestrune-check, tree / find and cat, ms",
                         walk.treeAgainstReadingMs);
            printSamples(options.samples, "kestrune-check, one file / --version, ms",
                         walk.oneAgainstStartMs);
            // Held as a double because it multiplies and divides times below.
            const double checked = walk.checkedFiles;
            // Estimates one start per file by scaling each one-file run. If 400 files were checked
            // and one run took 30 ms, that is 12000 ms, and a tree run of 600 ms comes out as
            // 0.050x.
            std::vector<double> timesOne;
            for (double ms : walk.treeAgainstOneMs.b)
                timesOne.push_back(ms * checked);
            row(format("7 Check a tree of %.0f files [9]", walk.treeFiles), std::to_string(pairs),
                format("%.0f ms", median(walk.treeAgainstOneMs.a)),
                format("%.0f ms", median(timesOne)),
                format("%.3fx", median(ratios(walk.treeAgainstOneMs.a, timesOne))), "", "");
            row(format("    files checked: %.0f, against as many", checked) + " one-file runs", "",
                "", "", "", "", "");
            // Shows how much of the tree run could be put down to reading alone. The reference
            // reads every file, including those the walk skips.
            row("    against find and cat reading it", "",
                format("%.0f ms", median(walk.treeAgainstReadingMs.a)),
                format("%.0f ms", median(walk.treeAgainstReadingMs.b)),
                format("%.2fx",
                       median(ratios(walk.treeAgainstReadingMs.a, walk.treeAgainstReadingMs.b))),
                "", "");
            // Takes the program's bare start off the tree run, then shares the rest among the
            // files: (600 - 20) / 400 is 1.45 ms. The two times come from different sample lists,
            // so the loop stops at the shorter one and relies on equal indexes meaning the same
            // round.
            std::vector<double> perFile;
            for (std::size_t i = 0;
                 i < walk.treeAgainstOneMs.a.size() && i < walk.oneAgainstStartMs.b.size(); ++i)
                perFile.push_back((walk.treeAgainstOneMs.a[i] - walk.oneAgainstStartMs.b[i]) /
                                  checked);
            row("    per file checked, start left out", "", format("%.2f ms", median(perFile)), "",
                "", "", "");
            // The other side of the same question: how much a single check adds to merely starting
            // the program.
            row("7 Check one file, against --version [9]", std::to_string(pairs),
                format("%.1f ms", median(walk.oneAgainstStartMs.a)),
                format("%.1f ms", median(walk.oneAgainstStartMs.b)),
                format("%.2fx", median(ratios(walk.oneAgainstStartMs.a, walk.oneAgainstStartMs.b))),
                "", "");
            std::printf("    summary over the tree: %s\n", qPrintable(walk.treeSummary));
        }

        // Declared out here because the counts are printed after the notes. It stays empty when
        // figure 5 was not asked for, and the list is then left out.
        EventCounts allEvents;
        if (options.figures.contains(QLatin1Char('5'))) {
            const AccessibleCaptureFigures accessible =
                measureCaptureWithScreenReader(pairs, options.floodBytes);
            printSamples(options.samples, "Capture with the bridge on, ms", accessible.capture.ms);
            // Same rows and same goals as figure 2, so the two can be compared line by line to see
            // what the bridge costs.
            captureRows("5 Capture, bridge on, %.0f MiB [6]", pairs, accessible.capture);
            // No goal here. As with the event delay, the longest wait over all runs comes first
            // and the median run's in brackets.
            row("    worst answer over the bus", "",
                format("%.0f ms", worst(accessible.worstAnswerMs)) +
                    format(" (%.0f)", median(accessible.worstAnswerMs)),
                "", "", "", "");
            // Adds up the counts of all kinds of event for each side; the next row picks out one
            // kind.
            row("    events per run", "", format("%.0f", total(accessible.kestruneEventsPerRun)),
                format("%.0f", total(accessible.widgetEventsPerRun)), "", "", "");
            // value() gives 0 for a kind that did not occur, so a side without insertions prints
            // 0.
            row("      of them text inserted", "",
                format("%.0f", accessible.kestruneEventsPerRun.value(
                                   QStringLiteral("Object:TextChanged:insert"))),
                format("%.0f", accessible.widgetEventsPerRun.value(
                                   QStringLiteral("Object:TextChanged:insert"))),
                "", "", "");
            row("    text they carried per run", "",
                format("%.1f MiB", accessible.kestruneTextPerRun / (1024.0 * 1024.0)),
                format("%.1f MiB", accessible.widgetTextPerRun / (1024.0 * 1024.0)), "", "", "");
            allEvents = accessible.allEvents;
        }

        // The numbers in brackets are the ones at the ends of the row titles, so a new or
        // renumbered note means changing those too. The text is a printf pattern: a per cent sign
        // has to be doubled, as in "5%%". Goals and settings are spelled out here by hand and do
        // not follow the constants.
        std::printf(
            "\n"
            "Ratios are medians of per-pair ratios; the absolute figures are medians of each\n"
            "side, for context only.\n"
            "[1] From Button4->click() on a TForm1 in this process until generateDone, with the\n"
            "    three fields checked, against the bare java -cp <double jar> ConfigTools\n"
            "    <password>, as a user types it (no JVM options), run with QProcess from\n"
            "    start() to finished(), its output read. Later presses: the JVM put in reserve\n"
            "    after the last run waits with the tool loaded. First press: a new jar is\n"
            "    named 2 s before the press. Jar named at the press: no JVM waits, the press\n"
            "    starts its own. After each press the bench waits until the next JVM in\n"
            "    reserve has the tool loaded before it times the bare command.\n"
            "    The double runs in its \"seeded\" mode: the normal mode's whole work (JVM,\n"
            "    crypto provider, 512-bit RSA pair, encryption) from a fixed seed, so every run\n"
            "    does the same work. In normal mode the random prime search makes each run's\n"
            "    time differ by more than the 5%% margin being measured. Below it: the median\n"
            "    per-pair difference; how long the press and QProcess::start() took to return;\n"
            "    and from the form's QProcess seeing its child exit to the fields filled.\n"
            "[2] A fake java first on PATH runs capture_child flood-marked: 100-character lines,\n"
            "    written as they are made, then the three marked lines; time from the press\n"
            "    until the fields are filled.\n"
            "    Reference: the same text inserted in one piece at the end of a shown plain\n"
            "    QPlainTextEdit (NoWrap, the pane's font and size, undo off), then one pass of\n"
            "    the event loop. Ratio: Kestrune's rate over the widget's. Event delay: a\n"
            "    helper thread posts an event to the window's thread every 10 ms; the longest\n"
            "    any waited to be handled, over all Kestrune runs (the median run's in brackets).\n"
            "[3] The kestrune binary against bare_window (QApplication and one 474x451 QWidget),\n"
            "    each started with posix_spawn on the same private Xvfb with a runtime folder of\n"
            "    its own. Shown: the X server reports the first drawing into the process's\n"
            "    top-level window (DAMAGE, window picked by _NET_WM_PID); mapped: its MapNotify.\n"
            "    Peak memory: VmHWM from /proc, 300 ms after the first frame.\n"
            "[4] Text window, the reference: bare_window --chinese-text, the same window with\n"
            "    one QLabel \"Druid所在文件目录\" in the form's own font (ui/DesignFont.cpp), so\n"
            "    that what showing Chinese text costs by itself (fontconfig, fallback matching,\n"
            "    the CJK font) is on both sides. All three programs run in each round, in an\n"
            "    order that rotates from round to round (one warm-up round dropped); ratios are\n"
            "    taken within a round.\n"
            "[5] A fake java runs capture_child: lines on stdout, the same on stderr, or letters\n"
            "    with no line break. Each case runs in a fresh bench process: one run to its end\n"
            "    (Kestrune stops the tool past its output limit), watched by the event-delay\n"
            "    probe of [2]; peak memory is that process's VmHWM after it. Then a new run, a\n"
            "    second press 1 s into it and Exit 1 s into the next, each timed until the call\n"
            "    returned (the old child stopped, the window closed).\n"
            "[6] Figure 2 in a fresh bench process with the accessibility bridge on, as with a\n"
            "    screen reader running: a private session bus with the AT-SPI bus behind it,\n"
            "    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, and screen_reader_listener registered\n"
            "    there (text-changed, text-caret-moved, state-changed, property-change,\n"
            "    children-changed, value-changed, focus and more) before the process starts:\n"
            "    Qt's bridge sends most events only when a client registered for them. Both\n"
            "    sides run in that process; the ratio is against the widget's insert there.\n"
            "    The listener takes in every event and, every 10 ms, asks the window's root\n"
            "    object for its role, one call at a time: the longest wait for an answer per\n"
            "    Kestrune run is \"worst answer over the bus\". Events per run are medians,\n"
            "    counted from just before a run until the listener has been quiet 300 ms.\n"
            "[7] The 检查 page of a TForm1 holding an application.yml of about 1 MiB (short\n"
            "    lines), cursor at its end: a key press and release posted to the paste area,\n"
            "    timed until its viewport's next paint has been handled. Before each key the\n"
            "    bench waits past the typing pause, so a check of the whole text is running\n"
            "    in the background when the key comes. Reference: a plain QPlainTextEdit of\n"
            "    the same size, font and wrapping with the same text, in a window of its own.\n"
            "[8] Ctrl+V sent to the 检查 page's empty paste area with the text on the\n"
            "    clipboard, timed until it returned; then the probe of [2] for 3 s, while the\n"
            "    page checks the whole text in the background.\n"
            "[9] kestrune-check (the program built beside the bench, or --check-program) run\n"
            "    with QProcess from start() until it ended, its output read. The tree: 40\n"
            "    modules, each with ten pool configurations (Spring Boot properties and YAML\n"
            "    with profiles, a DruidDataSourceFactory file, a Spring XML bean, all with the\n"
            "    key set of tests/fixtures/keyset-512-a.txt), ten other files (sources,\n"
            "    logback.xml, pom.xml, ...) and five in target, build, .idea and node_modules,\n"
            "    which the walk skips. Against: the one-file run (a module's application.yml)\n"
            "    times the files the summary says were checked, as a hook that started it once\n"
            "    per file would pay; find -exec cat reading every file of the tree; the one-file\n"
            "    run against --version, the program's start alone. Per file: the tree run less\n"
            "    the --version run of the same round, over the files checked. No goal: context\n"
            "    for pipelines and hooks.\n");
        if (!allEvents.isEmpty()) {
            std::printf("    The listener took in, over all of figure 5's runs and clearings:\n");
            // Qt's map iterators give key and value through key() and value(), which a range-based
            // loop would not: it yields the values alone.
            for (auto i = allEvents.begin(); i != allEvents.end(); ++i)
                std::printf("      %-50s %8.0f\n", qPrintable(i.key()), i.value());
        }
        // Means that every figure asked for was measured. A missed goal shows in its row and does
        // not change the exit code.
        return 0;
    } catch (const BenchError& error) {
        // Pushes out what is still buffered, so that the error comes after the rows when both
        // streams go to the same place.
        std::fflush(stdout);
        std::cerr << "kestrune_bench: " << error.what() << '\n';
        // The parent of a figure 4 case tests for this: a child's non-zero exit code makes it
        // throw as well, so the failure reaches the user's exit code.
        return 1;
    }
}
