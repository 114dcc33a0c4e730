#include "CaptureThroughput.h"

#include "BenchSupport.h"
#include "JavaOnPath.h"
#include "ResponsivenessProbe.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds RunTimeout(300);

// A genuine set recorded for this password, printed after the flood, so that the run ends
// with the values checked as in a real one.
constexpr char KeySet[] = KESTRUNE_FIXTURES "/keyset-512-a.txt";
constexpr char KeySetPassword[] = "s3cret!";

// The pane's first line when it names the Java that ran: "Java 17.0.21（Debian）/usr/lib/jvm/…",
// or "Java（版本未知）…" when the release is unknown. The flood itself never starts so.
const QRegularExpression JavaLine(QStringLiteral("^Java(（版本未知）| \\S+)"));

QString floodOutput(qint64 floodBytes)
{
    QProcess child;
    child.start(
        QStringLiteral(CAPTURE_CHILD),
        {QStringLiteral("flood-marked"), QString::number(floodBytes), QString::fromLatin1(KeySet)});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        throw BenchError("capture_child flood-marked failed");
    return QString::fromUtf8(child.readAllStandardOutput());
}

// What a fake "java" runs instead, whatever it is asked to run: the flooding child.
QStringList floodingChild(qint64 floodBytes)
{
    return {QStringLiteral(CAPTURE_CHILD), QStringLiteral("flood-marked"),
            QString::number(floodBytes), QString::fromLatin1(KeySet)};
}

} // namespace

CaptureSamples measureCaptureThroughput(TForm1& form, int pairs, qint64 floodBytes,
                                        CaptureRunWatcher* watcher)
{
    const QString text = floodOutput(floodBytes);
    JavaOnPath fakeJava(floodingChild(floodBytes));
    if (!fakeJava.isValid())
        throw BenchError("cannot write the fake java");
    form.LabeledEdit_FielDir->setText(QStringLiteral(KEYTOOL_DOUBLE_JAR));
    form.LabeledEdit_pass->setText(QString::fromLatin1(KeySetPassword));

    // The pane's settings, on a widget of its own.
    QPlainTextEdit reference;
    reference.setLineWrapMode(QPlainTextEdit::NoWrap);
    reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reference.setFont(form.Memo1->font());
    reference.resize(form.Memo1->size());
    reference.show();
    settle(100);

    CaptureSamples samples;
    samples.bytes = text.toUtf8().size();
    ResponsivenessProbe probe;

    auto pressGenerate = [&] {
        form.Memo1->clear();
        form.LabeledEdit1->clear();
        form.LabeledEdit2->clear();
        form.LabeledEdit3->clear();
        settle(100);
        if (watcher)
            watcher->beforeRun();

        fakeJava.putOnPath(JavaOnPath::Place::First);
        probe.start();
        const auto elapsed = timeUntil(
            &form, &TForm1::generateDone, [&] { form.Button4->click(); }, RunTimeout);
        const Clock::duration worst = probe.stop();
        fakeJava.takeOffPath();
        if (watcher)
            watcher->afterRun(CaptureRunWatcher::Side::Kestrune);
        if (!elapsed)
            throw BenchError("Generate did not finish on the flood");
        // The pane opens with a line naming the Java that ran; the flood follows it whole.
        const QTextBlock first = form.Memo1->document()->firstBlock();
        const int javaLineLength = JavaLine.match(first.text()).hasMatch() ? first.length() : 0;
        if (form.LabeledEdit1->text().isEmpty() ||
            !text.endsWith(QStringLiteral("privateKey:%1\npublicKey:%2\npassword:%3\n")
                               .arg(form.LabeledEdit1->text(), form.LabeledEdit2->text(),
                                    form.LabeledEdit3->text())) ||
            form.Memo1->document()->characterCount() != javaLineLength + text.size() + 1)
            throw BenchError("Generate lost part of the flood");
        samples.worstEventDelayMs.push_back(toMs(worst));
        return toMs(*elapsed);
    };

    auto insertStraight = [&] {
        reference.clear();
        settle(100);
        if (watcher)
            watcher->beforeRun();

        const Clock::time_point start = Clock::now();
        QTextDocument* document = reference.document();
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        document->setUndoRedoEnabled(false);
        end.insertText(text);
        document->setUndoRedoEnabled(true);
        QScrollBar* scrollBar = reference.verticalScrollBar();
        scrollBar->setValue(scrollBar->maximum());
        QCoreApplication::processEvents(); // and shown once
        const Clock::duration elapsed = Clock::now() - start;
        if (watcher)
            watcher->afterRun(CaptureRunWatcher::Side::Widget);
        if (document->characterCount() != text.size() + 1)
            throw BenchError("the reference widget lost part of the text");
        return toMs(elapsed);
    };

    samples.ms = runInterleaved(pairs, pressGenerate, insertStraight);
    // The warm-up pair's delay is dropped with its times.
    samples.worstEventDelayMs.erase(samples.worstEventDelayMs.begin());
    form.Memo1->clear();
    return samples;
}
