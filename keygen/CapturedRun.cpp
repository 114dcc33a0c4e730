/*
 * Turns the signals of one QProcess into decoded text chunks and a single end report. Standard
 * output goes through its decoder to the sink, standard error through another into a string. A
 * failed start and an ended child both arrive at finish(), which lets only the first outcome
 * through.
 */
#include "CapturedRun.h"

#include "ChildProcessSetup.h"

#include <QDir>

CapturedRun::CapturedRun(QObject* parent)
    : QObject(parent), m_workingFolder(QDir::temp().filePath(QStringLiteral("kestrune-XXXXXX")))
{
    // As a member, the process is destroyed before the QObject base deletes its children, and it
    // leaves the child list then, so it is not deleted twice.
    m_process.setParent(this);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // A child that reads its input gets end of file at once instead of waiting.
    m_process.setStandardInputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CapturedRun::deliverOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &CapturedRun::collectErrorOutput);
    // A crash raises this signal too, but finished() follows it. After a failed start no
    // finished() comes, so that case has to be reported from here.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
    connect(&m_process, &QProcess::finished, this, &CapturedRun::onFinished);
}

CapturedRun::~CapturedRun()
{
    // Nothing of a stopped run may reach the owner any more.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // The child must be gone before the members are destroyed: the working folder, declared
        // before the process, is removed after it.
        m_process.waitForFinished();
    }
}

void CapturedRun::RunCaptured(const KeyToolCommand& command, ChunkSink onChunk)
{
    Q_ASSERT(!m_onChunk && !m_ended);
    m_onChunk = std::move(onChunk);
    if (command.program.isEmpty() || !m_workingFolder.isValid()) {
        // Reported from the event loop, like every other outcome.
        QMetaObject::invokeMethod(
            this, [this] { finish(RunOutcome::ProcessFailed); }, Qt::QueuedConnection);
        return;
    }
    prepareChildProcess(m_process, command);
    m_process.setWorkingDirectory(m_workingFolder.path());
    m_process.start(QIODevice::ReadOnly);
}

bool CapturedRun::isRunning() const
{
    return !m_ended && m_onChunk;
}

void CapturedRun::deliverOutput()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    const QString text = m_outputDecoder.decode(bytes);
    if (!text.isEmpty())
        m_onChunk(text);
}

void CapturedRun::collectErrorOutput()
{
    m_errorText += m_errorDecoder.decode(m_process.readAllStandardError());
}

void CapturedRun::onStartFailed()
{
    // Asked straight away, because on Unix the answer comes from trying to open a pipe now, while
    // a shortage of descriptors would still show.
    finish(startFailureOutcome(m_process));
}

void CapturedRun::onFinished()
{
    // Whatever the child wrote just before it ended is still buffered: take it all.
    deliverOutput();
    collectErrorOutput();
    finish(RunOutcome::Finished);
}

void CapturedRun::finish(RunOutcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(outcome);
}
