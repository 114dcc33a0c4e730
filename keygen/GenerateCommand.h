#pragma once

#include "RunOutcome.h"

#include <QObject>

#include <functional>
#include <memory>

class CapturedRun;
class PaneOutput;
class QLineEdit;
class QPlainTextEdit;

// The fields of the main window that a Generate run reads and fills.
struct GenerateFields
{
    QLineEdit* jarPath = nullptr;
    QLineEdit* password = nullptr;
    QPlainTextEdit* pane = nullptr;
    QLineEdit* privateKey = nullptr;
    QLineEdit* publicKey = nullptr;
    QLineEdit* encryptedPassword = nullptr;
};

// The Generate command: runs the key tool on the jar and password of the window, shows its
// output live in the pane and, once it has ended, lifts the three values into their fields.
//
// One run at a time: starting again while a run is in progress stops that child and drops
// its output, so the fields never mix values of two runs.
class GenerateCommand : public QObject
{
    Q_OBJECT

public:
    using MessageSink = std::function<void(const QString& text)>;

    GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                    QObject* parent = nullptr);
    ~GenerateCommand() override;

    void start();
    // Stops a running child and drops its output; no values are taken.
    void stop();
    bool isRunning() const;

signals:
    void runningChanged(bool running);
    // A press has been dealt with in full: values taken, or the failure reported.
    void done(RunOutcome outcome);
    // All three values were found and are in their fields.
    void valuesAccepted(const QString& privateKey, const QString& publicKey,
                        const QString& encryptedPassword);

private:
    void dropRun();
    void onEnded(RunOutcome outcome);
    void takeValues();

    GenerateFields m_fields;
    MessageSink m_showMessage;
    PaneOutput* m_output;
    std::unique_ptr<CapturedRun> m_run;
    // The child has ended; its last output is still being written to the pane.
    bool m_finishing = false;
    QString m_errorOutput;
};
