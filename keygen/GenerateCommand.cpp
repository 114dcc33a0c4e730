#include "GenerateCommand.h"

#include "CapturedRun.h"
#include "KeyToolCommand.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const char EmptyPathMessage[] = "请先指定druid-xxxx.jar 文件路径";
const char PipeFailedMessage[] = "Can not create pipe!";
const char ProcessFailedMessage[] = "can not create process";

} // namespace

GenerateCommand::GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                                 QObject* parent)
    : QObject(parent), m_fields(fields), m_showMessage(std::move(showMessage))
{
}

// Destroying a run stops its child at once: no key tool outlives the window.
GenerateCommand::~GenerateCommand() = default;

bool GenerateCommand::isRunning() const
{
    return m_run != nullptr;
}

void GenerateCommand::start()
{
    const QString jarPath = m_fields.jarPath->text();
    if (jarPath.isEmpty()) {
        m_showMessage(QString::fromUtf8(EmptyPathMessage));
        return;
    }
    const bool wasRunning = isRunning();
    if (wasRunning) {
        // The running child and everything it would still deliver are dropped.
        m_run.reset();
    }
    m_fields.pane->clear();

    m_run.reset(new CapturedRun(this));
    connect(m_run.get(), &CapturedRun::ended, this, &GenerateCommand::onEnded);
    m_run->RunCaptured(BuildCommandLine(jarPath, m_fields.password->text()),
                       [this](const QString& chunk) { appendToPane(chunk); });
    if (!wasRunning)
        emit runningChanged(true);
}

void GenerateCommand::stop()
{
    if (!isRunning())
        return;
    m_run.reset();
    emit runningChanged(false);
}

void GenerateCommand::appendToPane(const QString& text)
{
    QPlainTextEdit* pane = m_fields.pane;
    QScrollBar* scrollBar = pane->verticalScrollBar();
    const bool followEnd = scrollBar->value() == scrollBar->maximum();

    // Always at the end, whatever the user's cursor or selection; the tool's output is not
    // something to undo, so it leaves no undo history.
    QTextDocument* document = pane->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    document->setUndoRedoEnabled(false);
    end.insertText(text);
    document->setUndoRedoEnabled(true);

    if (followEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void GenerateCommand::onEnded(RunOutcome outcome)
{
    // This is called from inside the run's own signal, and a message box below runs a
    // nested event loop in which a new press may start the next run: let go of this one
    // now and free it once control is back in the outer event loop.
    CapturedRun* finished = m_run.release();
    finished->deleteLater();
    emit runningChanged(false);

    switch (outcome) {
    case RunOutcome::PipeFailed:
        m_showMessage(QString::fromLatin1(PipeFailedMessage));
        break;
    case RunOutcome::ProcessFailed:
        m_showMessage(QString::fromLatin1(ProcessFailedMessage));
        break;
    case RunOutcome::Finished: {
        // Values come from standard output only; the errors are shown after extraction.
        applyValues(ExtractValues(paneLines(*m_fields.pane->document())));
        const QString errors = finished->errorOutput();
        if (!errors.isEmpty()) {
            const bool needsBreak = !m_fields.pane->document()->lastBlock().text().isEmpty();
            appendToPane(needsBreak ? QLatin1Char('\n') + errors : errors);
        }
        break;
    }
    }
    emit done(outcome);
}

void GenerateCommand::applyValues(const ExtractedValues& values)
{
    if (values.privateKey)
        m_fields.privateKey->setText(*values.privateKey);
    if (values.publicKey)
        m_fields.publicKey->setText(*values.publicKey);
    if (values.password)
        m_fields.encryptedPassword->setText(*values.password);
}

QStringList paneLines(const QTextDocument& document)
{
    QStringList lines;
    lines.reserve(document.blockCount());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
