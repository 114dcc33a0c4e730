#pragma once

#include "ChunkDecoder.h"
#include "KeyToolCommand.h"
#include "RunOutcome.h"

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
// The child works in a folder of its own that only this user can enter, removed with the
// object, so whatever it leaves in its working folder (a crash report) goes with it.
class CapturedRun : public QObject
{
    Q_OBJECT

public:
    using ChunkSink = std::function<void(const QString& chunk)>;

    explicit CapturedRun(QObject* parent = nullptr);
    ~CapturedRun() override;

    // Starts the child. Pieces of its standard output go to onChunk; ended() follows once,
    // after the last piece. A run object runs once.
    void RunCaptured(const KeyToolCommand& command, ChunkSink onChunk);

    bool isRunning() const;

    // Everything the child wrote on standard error, decoded; complete once ended() fired.
    QString errorOutput() const { return m_errorText; }

signals:
    void ended(RunOutcome outcome);

private:
    void deliverOutput();
    void collectErrorOutput();
    void onStartFailed();
    void onFinished();
    void finish(RunOutcome outcome);

    QTemporaryDir m_workingFolder;
    QProcess m_process;
    ChunkSink m_onChunk;
    ChunkDecoder m_outputDecoder;
    ChunkDecoder m_errorDecoder;
    QString m_errorText;
    bool m_ended = false;
};
