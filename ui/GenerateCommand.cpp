#include "GenerateCommand.h"

#include "JavaUsedLine.h"
#include "KeyToolRun.h"
#include "PaneOutput.h"
#include "style/StyleColours.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <utility>

namespace {

const char EmptyPathMessage[] = "请先指定druid-xxxx.jar 文件路径";
const char PipeFailedMessage[] = "Can not create pipe!";
const char ProcessFailedMessage[] = "can not create process";

// A long value shows from its start, and a field never cuts a value short.
void showValue(QLineEdit* field, const QString& value)
{
    if (field->maxLength() < value.size())
        field->setMaxLength(int(value.size()));
    field->setText(value);
    field->setCursorPosition(0);
}

} // namespace

GenerateCommand::GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                                 QObject* parent)
    : QObject(parent), m_fields(fields), m_showMessage(std::move(showMessage)),
      m_output(new PaneOutput(fields.pane, this)), m_run(new KeyToolRun(this))
{
    connect(m_run, &KeyToolRun::output, m_output, &PaneOutput::append);
    connect(m_run, &KeyToolRun::ended, this, &GenerateCommand::onEnded);
    connect(m_run, &KeyToolRun::notStarted, this, &GenerateCommand::onNotStarted);
    connect(m_output, &PaneOutput::drained, this, [this] {
        if (m_finishing)
            conclude();
    });
    // Once a jar is named and typing has paused, a JVM for it is started ahead of the press.
    m_prepareDelay.setSingleShot(true);
    m_prepareDelay.setInterval(PrepareDelay);
    connect(&m_prepareDelay, &QTimer::timeout, this,
            [this] { m_run->prepare(m_fields.jarPath->text()); });
    connect(m_fields.jarPath, &QLineEdit::textChanged, &m_prepareDelay,
            qOverload<>(&QTimer::start));
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this,
            [this] { emit statusChanged(runningStatusText(int(m_runTime.elapsed() / 1000))); });
}

// Destroying the run, a child of this object, stops its key tool at once: none outlives the
// window.
GenerateCommand::~GenerateCommand() = default;

bool GenerateCommand::isRunning() const
{
    return m_run->isRunning() || m_finishing;
}

void GenerateCommand::start()
{
    const QString jarPath = m_fields.jarPath->text();
    if (jarPath.isEmpty()) {
        m_showMessage(QString::fromUtf8(EmptyPathMessage));
        return;
    }
    const bool wasRunning = isRunning();
    dropRun(); // the running child and everything it would still deliver
    m_fields.pane->clear();

    if (const std::optional<GenerateReport> refusal =
            m_run->start(jarPath, m_fields.password->text())) {
        endWithoutRun(*refusal, wasRunning);
        if (refusal->status == GenerateStatus::PathHasSeparator)
            m_showMessage(pathSeparatorMessage());
        return;
    }
    // Which Java runs the tool matters: the pane says so ahead of the tool's output, which
    // arrives from the event loop and alone is read for values.
    if (const std::optional<FoundJava>& java = m_run->launch().java)
        m_output->appendNow(javaUsedLine(*java) + QLatin1Char('\n'));
    m_runTime.start();
    m_clock.start();
    emit statusChanged(runningStatusText(0));
    if (!wasRunning)
        emit runningChanged(true);
}

void GenerateCommand::stop()
{
    if (!isRunning())
        return;
    dropRun();
    emit statusChanged(QString());
    emit runningChanged(false);
}

void GenerateCommand::endChildren()
{
    stop();
    m_prepareDelay.stop();
    m_run->endChildren();
}

void GenerateCommand::dropRun()
{
    m_run->stop();
    m_clock.stop();
    m_output->discard();
    m_finishing = false;
    m_verdict = {};
    m_errorOutput.clear();
}

void GenerateCommand::endWithoutRun(const GenerateReport& report, bool wasRunning)
{
    m_output->appendNow(statusText(report) + QLatin1Char('\n'));
    if (wasRunning)
        emit runningChanged(false);
    this->report(report);
}

void GenerateCommand::onEnded(const RunVerdict& verdict, const QString& errorOutput)
{
    m_clock.stop();
    // The values are shown once the last of the output is in the pane.
    m_verdict = verdict;
    m_errorOutput = errorOutput;
    m_finishing = true;
    if (!m_output->hasPending())
        conclude();
}

void GenerateCommand::onNotStarted(const GenerateReport& failure)
{
    m_clock.stop();
    emit runningChanged(false);
    emit statusChanged(statusText(failure));
    // A message box runs a nested event loop, in which a new press may start the next run.
    m_showMessage(QString::fromLatin1(
        failure.status == GenerateStatus::PipeFailed ? PipeFailedMessage : ProcessFailedMessage));
    emit done(failure);
}

void GenerateCommand::conclude()
{
    m_finishing = false;
    const RunVerdict verdict = std::exchange(m_verdict, {});
    const GenerateReport& result = verdict.report;
    const ExtractedValues& values = verdict.values;
    if (result.status == GenerateStatus::Verified) {
        // Only a set that belongs together reaches the fields, and all of it at once.
        showValue(m_fields.privateKey, *values.privateKey);
        showValue(m_fields.publicKey, *values.publicKey);
        showValue(m_fields.encryptedPassword, *values.password);
        emit valuesAccepted(*values.privateKey, *values.publicKey, *values.password);
    }
    if (result.status == GenerateStatus::OutputTooLarge)
        m_output->appendNow(QLatin1Char('\n') + statusText(result) + QLatin1Char('\n'));
    showErrorOutput(result.status != GenerateStatus::Verified);
    emit runningChanged(false);
    report(result);
}

void GenerateCommand::showErrorOutput(bool keepInView)
{
    if (m_errorOutput.isEmpty())
        return;
    QTextDocument* document = m_fields.pane->document();
    const bool needsBreak = !document->lastBlock().text().isEmpty();
    const int firstErrorLine = document->blockCount() - 1 + (needsBreak ? 1 : 0);
    QTextCharFormat errorFormat;
    // The tool's errors stand apart from its output in the pane.
    errorFormat.setForeground(StyleColours::sapphireKamri().colour(StyleColour::ErrorText));
    m_output->appendNow(needsBreak ? QLatin1Char('\n') + m_errorOutput : m_errorOutput,
                        errorFormat);
    m_errorOutput.clear();
    if (keepInView) {
        // Without wrapping, the pane scrolls a line at a time: the error's headline goes to
        // the top, not its stack trace's last frame.
        m_fields.pane->verticalScrollBar()->setValue(firstErrorLine);
        m_fields.pane->horizontalScrollBar()->setValue(0);
    }
}

void GenerateCommand::report(const GenerateReport& report)
{
    emit statusChanged(statusText(report));
    emit done(report);
}
