/*
 * Measures how the window copes with a flooding key tool, in two halves joined by a pipe. The
 * parent bench starts its own executable again with --misbehaving; that child drives a real form
 * against a fake java and prints one line of figures, which the parent parses. Four numbers come
 * first and the free-text status last, an order both halves must share.
 */
#include "MisbehavingTool.h"

#include "BenchSupport.h"
#include "JavaOnPath.h"
#include "ResponsivenessProbe.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace std::chrono_literals;

// The child's limit for its measured run. The parent waits 60 s longer, 660 s in all, so that a
// run that hangs is reported by the child first.
constexpr std::chrono::seconds RunTimeout(600);

double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line "VmHWM:  524288 kB" loses its six-character label and gives 524288 / 1024 = 512
        // MiB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int runMisbehavingCase(const QString& mode, qint64 bytes)
{
    JavaOnPath java({QStringLiteral(CAPTURE_CHILD), mode, QString::number(bytes)});
    if (!java.isValid())
        throw BenchError("cannot write the fake java");
    // Done before a jar is named below, because the form may start a java from that moment on.
    java.putOnPath(JavaOnPath::Place::First);

    MisbehavingFigures figures;
    TForm1 form;
    form.showCentred();
    form.LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
    settle(200);

    // The whole run, watched for stalls.
    ResponsivenessProbe probe;
    probe.start();
    const auto elapsed = timeUntil(
        &form, &TForm1::generateDone, [&] { form.Button4->click(); }, RunTimeout);
    figures.worstDelayMs = toMs(probe.stop());
    if (!elapsed)
        throw BenchError("the run did not end");
    figures.status = form.StatusBar1->currentMessage();
    // Read before the next two floods: VmHWM does not fall again, so a later reading would include
    // them.
    figures.peakMiB = peakResidentMiB();

    // A second press and Exit, each in the middle of a flood.
    form.Button4->click();
    settle(1000);
    Clock::time_point start = Clock::now();
    form.Button4->click();
    figures.secondPressMs = toMs(Clock::now() - start);
    settle(1000);
    start = Clock::now();
    form.Button1->click();
    figures.exitMs = toMs(Clock::now() - start);
    if (form.isVisible() || form.isGenerating())
        throw BenchError("Exit did not close the window");

    std::printf("%.1f %.1f %.1f %.1f %s\n", figures.peakMiB, figures.worstDelayMs,
                figures.secondPressMs, figures.exitMs, qPrintable(figures.status));
    return 0;
}

MisbehavingFigures measureMisbehavingTool(const MisbehavingCase& flood)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--misbehaving"), QString::fromLatin1(flood.mode),
                 QString::number(flood.bytes)});
    if (!child.waitForFinished(int(std::chrono::milliseconds(RunTimeout).count()) + 60000) ||
        child.exitCode() != 0)
        throw BenchError(std::string("the case ") + flood.name + " failed");
    QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QTextStream in(&line);
    MisbehavingFigures figures;
    in >> figures.peakMiB >> figures.worstDelayMs >> figures.secondPressMs >> figures.exitMs;
    // The status may hold spaces, so it is whatever remains after the four numbers.
    figures.status = in.readAll().trimmed();
    return figures;
}
