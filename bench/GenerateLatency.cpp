#include "GenerateLatency.h"

#include "KeyToolCommand.h"
#include "SearchPathJava.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QFile>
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
            // The last run's may still wait for deletion: only this one is running. The JVM
            // in reserve is no child of the form's.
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

namespace {

// The process id the double wrote on loading its class, in the file KESTRUNE_DOUBLE_LOADED
// names; 0 when there is none yet.
qint64 lastLoadedJvm(const QString& marker)
{
    QFile file(marker);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
}

// Waits until a JVM other than `previous` has the tool loaded, and gives its id.
qint64 waitForLoadedJvm(const QString& marker, qint64 previous)
{
    const Clock::time_point from = Clock::now();
    for (;;) {
        if (const qint64 pid = lastLoadedJvm(marker); pid != 0 && pid != previous)
            return pid;
        if (Clock::now() - from > RunTimeout)
            throw BenchError("no JVM was put in reserve");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

double residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble();
    }
    return 0;
}

void idle(std::chrono::milliseconds time)
{
    const Clock::time_point until = Clock::now() + time;
    while (Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

LatencySamples measureGenerateLatency(TForm1& form, int pairs, PressKind kind)
{
    // Same work every run, so the pairs compare the paths around the tool and not its luck.
    qputenv("KESTRUNE_DOUBLE_MODE", "seeded");
    const QTemporaryDir scratch;
    // The double tells which JVM has loaded its class, the one in reserve included.
    const QString marker = scratch.filePath(QStringLiteral("loaded"));
    qputenv("KESTRUNE_DOUBLE_LOADED", QFile::encodeName(marker));
    // The launcher class of this figure only, in a cache folder of its own.
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.path()));
    form.LabeledEdit_pass->setText(QString::fromLatin1(Password));

    // The bare command as a user types it, with the launcher the form finds.
    const KeyToolCommand command{javaLauncherOnSearchPath(),
                                 {QStringLiteral("-cp"), QStringLiteral(KEYTOOL_DOUBLE_JAR),
                                  QString::fromLatin1(KeyToolClass),
                                  QString::fromLatin1(Password)}};
    if (command.program.isEmpty())
        throw BenchError("no java on PATH");

    QByteArray expected;
    runDirectly(command, expected);
    if (markedValue(expected, "password:").isEmpty())
        throw BenchError("the key tool double printed no values: " + expected.toStdString());

    // A jar of its own for every press that names one, so that no JVM waits for it yet.
    int jars = 0;
    const auto nameNewJar = [&] {
        const QString jar = scratch.filePath(QStringLiteral("druid-%1.jar").arg(++jars));
        if (!QFile::copy(QStringLiteral(KEYTOOL_DOUBLE_JAR), jar))
            throw BenchError("the jar could not be copied");
        form.LabeledEdit_FielDir->setText(jar);
    };
    if (kind == PressKind::JvmInReserve) {
        form.LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
        waitForLoadedJvm(marker, 0);
    }

    LatencySamples samples;
    samples.ms = runInterleaved(
        pairs,
        [&] {
            if (kind == PressKind::JarNamedBefore) {
                nameNewJar();
                idle(std::chrono::seconds(2));
            } else if (kind == PressKind::NoJvmWaiting) {
                nameNewJar();
            }
            const double ms = pressGenerate(form, expected, samples);
            // The next JVM in reserve starts after the run: the other side is timed only once
            // it is loaded, on a machine as quiet as before.
            const qint64 reserved = waitForLoadedJvm(marker, lastLoadedJvm(marker));
            samples.reserveKiB.push_back(residentKiB(reserved));
            return ms;
        },
        [&] {
            QByteArray output;
            const double ms = runDirectly(command, output, &samples.startCallMs.b);
            if (output != expected)
                throw BenchError("the key tool double printed different values");
            return ms;
        });
    qunsetenv("KESTRUNE_DOUBLE_MODE");
    qunsetenv("KESTRUNE_DOUBLE_LOADED");
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
    // The warm-up pair's are dropped with its times.
    samples.afterChildMs.erase(samples.afterChildMs.begin());
    samples.startCallMs.a.erase(samples.startCallMs.a.begin());
    samples.startCallMs.b.erase(samples.startCallMs.b.begin());
    samples.reserveKiB.erase(samples.reserveKiB.begin());
    return samples;
}
