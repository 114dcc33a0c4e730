#include "GenerateLatency.h"

#include "KeyToolCommand.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

constexpr std::chrono::seconds RunTimeout(60);

const char Password[] = "bench-pass-123";

// The marked values of the tool's output, looked up without the product's own code.
QString markedValue(const QByteArray& output, const char* marker)
{
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith(marker))
            return QString::fromUtf8(line.mid(qstrlen(marker)));
    }
    return {};
}

double pressGenerate(TForm1& form, const QByteArray& expected, LatencySamples& samples)
{
    // A fresh window's state: empty pane, empty fields.
    form.Memo1->clear();
    form.LabeledEdit1->clear();
    form.LabeledEdit2->clear();
    form.LabeledEdit3->clear();

    GenerateStatus status = GenerateStatus::PipeFailed;
    Clock::time_point doneAt;
    const QMetaObject::Connection seen =
        QObject::connect(&form, &TForm1::generateDone, &form, [&](const GenerateReport& report) {
            doneAt = Clock::now();
            status = report.status;
        });
    // The form's own QProcess, found once the press has started it, tells when the child's exit
    // was seen.
    std::optional<Clock::time_point> childEndedAt;
    const auto elapsed = timeUntil(
        &form, &TForm1::generateDone,
        [&] {
            const Clock::time_point pressed = Clock::now();
            form.Button4->click();
            samples.startCallMs.a.push_back(toMs(Clock::now() - pressed));
            // The last run's may still wait for deletion, and the archive's run has ended:
            // only this one is running.
            for (QProcess* child : form.findChildren<QProcess*>()) {
                if (child->state() == QProcess::NotRunning)
                    continue;
                // Its state changes before finished() is emitted and Kestrune reacts to it.
                QObject::connect(child, &QProcess::stateChanged, child,
                                 [&](QProcess::ProcessState state) {
                                     if (state == QProcess::NotRunning && !childEndedAt)
                                         childEndedAt = Clock::now();
                                 });
            }
        },
        RunTimeout);
    QObject::disconnect(seen);
    if (!elapsed || status != GenerateStatus::Verified || !childEndedAt)
        throw BenchError("Generate did not finish");
    // A first press with a jar is followed by a run that writes its class-data archive: let
    // it end before anything else is timed.
    const auto anyRunning = [&] {
        for (QProcess* child : form.findChildren<QProcess*>()) {
            if (child->state() != QProcess::NotRunning)
                return true;
        }
        return false;
    };
    const Clock::time_point waitFrom = Clock::now();
    while (anyRunning()) {
        if (Clock::now() - waitFrom > RunTimeout)
            throw BenchError("the class-data archive's run did not end");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    samples.afterChildMs.push_back(toMs(doneAt - *childEndedAt));
    if (form.LabeledEdit1->text() != markedValue(expected, "privateKey:") ||
        form.LabeledEdit2->text() != markedValue(expected, "publicKey:") ||
        form.LabeledEdit3->text() != markedValue(expected, "password:"))
        throw BenchError("Generate filled other values than the key tool printed");
    return toMs(*elapsed);
}

double runDirectly(const KeyToolCommand& command, QByteArray& output,
                   std::vector<double>* startCallMs = nullptr)
{
    QProcess process;
    output.clear();
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { output += process.readAllStandardOutput(); });
    const auto elapsed = timeUntil(
        &process, &QProcess::finished,
        [&] {
            const Clock::time_point started = Clock::now();
            process.start(command.program, command.arguments);
            if (startCallMs)
                startCallMs->push_back(toMs(Clock::now() - started));
        },
        RunTimeout);
    if (!elapsed)
        throw BenchError("the key tool did not finish when run directly");
    output += process.readAllStandardOutput();
    return toMs(*elapsed);
}

} // namespace

LatencySamples measureGenerateLatency(TForm1& form, int pairs, bool firstRuns)
{
    // Same work every run, so the pairs compare the paths around the tool and not its luck.
    qputenv("KESTRUNE_DOUBLE_MODE", "seeded");
    form.LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
    form.LabeledEdit_pass->setText(QString::fromLatin1(Password));
    // The class-data archives of this figure only, in a cache folder of its own.
    const QTemporaryDir cache;
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const auto forgetArchives = [&] {
        for (const QFileInfo& entry :
             QDir(cache.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(entry.absoluteFilePath()).removeRecursively();
    };

    // The bare command as a user types it, with the launcher the form finds.
    const KeyToolCommand command{findJavaLauncher(),
                                 {QStringLiteral("-cp"), QStringLiteral(KEYTOOL_DOUBLE_JAR),
                                  QString::fromLatin1(KeyToolClass),
                                  QString::fromLatin1(Password)}};
    if (command.program.isEmpty())
        throw BenchError("no java on PATH");

    QByteArray expected;
    runDirectly(command, expected);
    if (markedValue(expected, "password:").isEmpty())
        throw BenchError("the key tool double printed no values: " + expected.toStdString());

    LatencySamples samples;
    samples.ms = runInterleaved(
        pairs,
        [&] {
            if (firstRuns)
                forgetArchives();
            return pressGenerate(form, expected, samples);
        },
        [&] {
            QByteArray output;
            const double ms = runDirectly(command, output, &samples.startCallMs.b);
            if (output != expected)
                throw BenchError("the key tool double printed different values");
            return ms;
        });
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
    // The warm-up pair's are dropped with its times.
    samples.afterChildMs.erase(samples.afterChildMs.begin());
    samples.startCallMs.a.erase(samples.startCallMs.a.begin());
    samples.startCallMs.b.erase(samples.startCallMs.b.begin());
    return samples;
}
