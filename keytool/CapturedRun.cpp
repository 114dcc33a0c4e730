#include "CapturedRun.h"

#include "ChildProcessSetup.h"

#include <QDir>

#include <utility>

CapturedRun::CapturedRun(QObject* parent)
    : QObject(parent), m_workingFolder(QDir::temp().filePath(QStringLiteral("kestrune-XXXXXX")))
{
    m_process.setParent(this);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CapturedRun::deliverOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this, &CapturedRun::collectErrorOutput);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onStartFailed();
    });
    connect(&m_process, &QProcess::finished, this, &CapturedRun::onFinished);
    connect(&m_process, &QProcess::bytesWritten, this, &CapturedRun::onInputWritten);
}

CapturedRun::~CapturedRun()
{
    // Nothing of a stopped run may reach the owner any more.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void CapturedRun::start(const KeyToolCommand& command, ChunkSink onChunk)
{
    Q_ASSERT(!m_onChunk && !m_ended);
    m_onChunk = std::move(onChunk);
    if (command.program.isEmpty() || !m_workingFolder.isValid()) {
        // Reported from the event loop, like every other outcome.
        QMetaObject::invokeMethod(
            this, [this] { finish(RunOutcome::ProcessFailed); }, Qt::QueuedConnection);
        return;
    }
    setUpChildProcess(m_process, command);
    m_process.setWorkingDirectory(m_workingFolder.path());
    m_process.start(QIODevice::ReadWrite);
}

void CapturedRun::writeInput(QByteArray bytes)
{
    // Kept by QProcess until the child is there to take it, or dropped with a child that
    // failed to start. Written as the array itself, which QProcess may hold rather than copy.
    m_input.bytes = std::move(bytes);
    m_process.write(m_input.bytes);
    m_process.closeWriteChannel();
}

void CapturedRun::onInputWritten()
{
    // Once all of it is in the pipe, QProcess has let go of the bytes.
    if (m_process.bytesToWrite() == 0)
        wipe(m_input.bytes);
}

bool CapturedRun::withinLimit(qsizetype bytes)
{
    m_bytesRead += bytes;
    if (m_bytesRead <= m_outputLimit)
        return true;
    disconnect(&m_process, nullptr, this, nullptr);
    m_process.kill();
    finish(RunOutcome::OutputLimitReached);
    return false;
}

void CapturedRun::deliverOutput()
{
    if (m_ended)
        return;
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    // What fits is delivered; past the limit the child is stopped.
    const qint64 room = m_outputLimit - m_bytesRead;
    const QByteArrayView kept = QByteArrayView(bytes).first(qBound(0, room, bytes.size()));
    for (qsizetype at = 0; at < kept.size(); at += PieceBytes) {
        const QString text =
            m_outputDecoder.decode(kept.sliced(at, qMin(PieceBytes, kept.size() - at)));
        if (!text.isEmpty())
            m_onChunk(text);
    }
    withinLimit(bytes.size());
}

void CapturedRun::collectErrorOutput()
{
    if (m_ended)
        return;
    const QByteArray bytes = m_process.readAllStandardError();
    if (bytes.isEmpty())
        return;
    m_errorBytes += bytes.size();
    const qsizetype forHead = qMin(ErrorKeptAtEachEnd - m_errorHead.size(), bytes.size());
    m_errorHead += QByteArrayView(bytes).first(forHead);
    m_errorTail += QByteArrayView(bytes).sliced(forHead);
    // Trimmed only now and then, so a flood costs no more than one copy per kept length.
    if (m_errorTail.size() > 2 * ErrorKeptAtEachEnd)
        m_errorTail.remove(0, m_errorTail.size() - ErrorKeptAtEachEnd);
    withinLimit(bytes.size());
}

QString CapturedRun::errorOutput() const
{
    ChunkDecoder headDecoder;
    QString text = headDecoder.decode(m_errorHead);
    QByteArrayView tail(m_errorTail);
    if (tail.size() > ErrorKeptAtEachEnd)
        tail = tail.last(ErrorKeptAtEachEnd);
    const qint64 leftOut = m_errorBytes - m_errorHead.size() - tail.size();
    if (leftOut > 0) {
        // The kept end starts at a character, not inside one.
        while (!tail.isEmpty() && (uchar(tail.front()) & 0xc0) == 0x80)
            tail = tail.sliced(1);
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text += QStringLiteral("…（此处省略 %1 字节错误输出）…\n")
                    .arg(m_errorBytes - m_errorHead.size() - tail.size());
    }
    ChunkDecoder tailDecoder;
    return text + tailDecoder.decode(tail);
}

void CapturedRun::onStartFailed()
{
    finish(startFailureOutcome());
}

void CapturedRun::onFinished()
{
    // Nothing is left to read here: before it emits finished(), QProcess reads what is still
    // in the child's pipes and emits readyReadStandardOutput/-Error for it (on Unix when it
    // sees the child die, on Windows by draining the pipes), and both are connected directly.
    finish(RunOutcome::Finished);
}

void CapturedRun::finish(RunOutcome outcome)
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(outcome);
}
