#include "GenerateCommand.h"

#include "CapturedRun.h"
#include "ExtractValues.h"
#include "KeyToolCommand.h"
#include "PaneOutput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const char EmptyPathMessage[] = "请先指定druid-xxxx.jar 文件路径";
const char PipeFailedMessage[] = "Can not create pipe!";
const char ProcessFailedMessage[] = "can not create process";

// A field without a value found keeps its text. A long value shows from its start.
void showValue(QLineEdit* field, const std::optional<QString>& value)
{
    if (!value)
        return;
    field->setText(*value);
    field->setCursorPosition(0);
}

} // namespace

GenerateCommand::GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                                 QObject* parent)
    : QObject(parent), m_fields(fields), m_showMessage(std::move(showMessage)),
      m_output(new PaneOutput(fields.pane, this))
{
    connect(m_output, &PaneOutput::drained, this, [this] {
        if (m_finishing)
            takeValues();
    });
}

// Destroying a run stops its child at once: no key tool outlives the window.
GenerateCommand::~GenerateCommand() = default;

bool GenerateCommand::isRunning() const
{
    return m_run != nullptr || m_finishing;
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

    m_run.reset(new CapturedRun(this));
    connect(m_run.get(), &CapturedRun::ended, this, &GenerateCommand::onEnded);
    m_run->RunCaptured(BuildCommandLine(jarPath, m_fields.password->text()),
                       [this](const QString& chunk) { m_output->append(chunk); });
    if (!wasRunning)
        emit runningChanged(true);
}

void GenerateCommand::stop()
{
    if (!isRunning())
        return;
    dropRun();
    emit runningChanged(false);
}

void GenerateCommand::dropRun()
{
    m_run.reset();
    m_output->discard();
    m_finishing = false;
    m_errorOutput.clear();
}

void GenerateCommand::onEnded(RunOutcome outcome)
{
    // This is called from inside the run's own signal: let go of the run now and free it
    // once control is back in the event loop.
    CapturedRun* ended = m_run.release();
    ended->deleteLater();

    if (outcome == RunOutcome::Finished) {
        // The values are taken once the last of the output is in the pane.
        m_errorOutput = ended->errorOutput();
        m_finishing = true;
        if (!m_output->hasPending())
            takeValues();
        return;
    }
    emit runningChanged(false);
    // A message box runs a nested event loop, in which a new press may start the next run.
    m_showMessage(QString::fromLatin1(outcome == RunOutcome::PipeFailed ? PipeFailedMessage
                                                                        : ProcessFailedMessage));
    emit done(outcome);
}

void GenerateCommand::takeValues()
{
    m_finishing = false;
    // Values come from the tool's standard output only: the errors are shown afterwards.
    const ExtractedValues values = ExtractValues(m_fields.pane->document()->toRawText());
    showValue(m_fields.privateKey, values.privateKey);
    showValue(m_fields.publicKey, values.publicKey);
    showValue(m_fields.encryptedPassword, values.password);
    if (values.privateKey && values.publicKey && values.password)
        emit valuesAccepted(*values.privateKey, *values.publicKey, *values.password);

    if (!m_errorOutput.isEmpty()) {
        const bool needsBreak = !m_fields.pane->document()->lastBlock().text().isEmpty();
        m_output->appendNow(needsBreak ? QLatin1Char('\n') + m_errorOutput : m_errorOutput);
        m_errorOutput.clear();
    }
    emit runningChanged(false);
    emit done(RunOutcome::Finished);
}
