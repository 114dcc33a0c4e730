#pragma once

#include "ChunkDecoder.h"
#include "KeyToolCommand.h"
#include "RunOutcome.h"
#include "SecretMemory.h"

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

// One run of a child program with its standard output captured as text.
//
// Output is handed to onChunk on the owner's thread as soon as it arrives, so the event
// loop stays free and nothing is polled. Standard error is collected apart and is never
// mixed into the chunks; it is offered once the run has ended. Destroying the object
// stops a child that is still running and drops anything it would still deliver.
//
// Memory stays bounded whatever the child writes: past the output limit (both streams
// together) the child is stopped, and of standard error only its beginning and its end are
// kept.
//
// The child's standard input is a pipe this object writes to (writeInput()).
//
// The child works in a folder of its own that only this user can enter, removed with the
// object, so whatever it leaves in its working folder (a crash report) goes with it.
class CapturedRun : public QObject
{
    Q_OBJECT

public:
    using ChunkSink = std::function<void(const QString& chunk)>;

    // Far above the key tool's whole output (about 1 KB), and room for any stack trace.
    static constexpr qint64 DefaultOutputLimit = 32 * 1024 * 1024;
    // How much of standard error is kept at its beginning and at its end.
    static constexpr qsizetype ErrorKeptAtEachEnd = 64 * 1024;
    // The most bytes of output decoded into one piece: a large read is handed on in pieces
    // of this size, whose buffers the allocator hands out again from memory just freed,
    // where a piece as large as the read would often be fresh memory, slow to touch.
    static constexpr qsizetype PieceBytes = 32 * 1024;

    explicit CapturedRun(QObject* parent = nullptr);
    ~CapturedRun() override;

    // Starts the child. Pieces of its standard output go to onChunk; ended() follows once,
    // after the last piece. A run object runs once.
    void start(const KeyToolCommand& command, ChunkSink onChunk);

    // Where later pieces of standard output go from now on.
    void setChunkSink(ChunkSink onChunk) { m_onChunk = std::move(onChunk); }

    // Hands the child these bytes on its standard input, and then its end. They may be a
    // secret: they are overwritten as soon as the child has taken them, or with this object.
    void writeInput(QByteArray bytes);

    qint64 processId() const { return m_process.processId(); }

    // Bytes the child has written so far, both streams together.
    qint64 bytesReceived() const { return m_bytesRead; }

    // Bytes of output, both streams together, after which the child is stopped.
    void setOutputLimit(qint64 bytes) { m_outputLimit = bytes; }
    qint64 outputLimit() const { return m_outputLimit; }

    // What the child wrote on standard error, decoded; complete once ended() fired. When it
    // wrote more than is kept, a line in the middle says how much was left out.
    QString errorOutput() const;

    // Once ended() fired with Finished: the child's exit code, and whether it crashed.
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

signals:
    void ended(RunOutcome outcome);

private:
    void deliverOutput();
    void collectErrorOutput();
    void onInputWritten();
    void onStartFailed();
    void onFinished();
    void finish(RunOutcome outcome);
    // Counts bytes read; false once they go past the limit, after stopping the child.
    bool withinLimit(qsizetype bytes);

    QTemporaryDir m_workingFolder;
    // Ahead of the process, so that it outlives the process's hold on the bytes and is then
    // overwritten as their only holder.
    WipedBytes m_input;
    QProcess m_process;
    ChunkSink m_onChunk;
    ChunkDecoder m_outputDecoder;
    qint64 m_outputLimit = DefaultOutputLimit;
    qint64 m_bytesRead = 0;
    QByteArray m_errorHead;
    QByteArray m_errorTail; // the latest bytes, up to twice the kept length before trimming
    qint64 m_errorBytes = 0;
    bool m_ended = false;
};
