#pragma once

#include "GenerateReport.h"
#include "RunVerdict.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class KeyToolRun;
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

// The Generate command in the window: hands the jar and password of the window to a run of the
// key tool (KeyToolRun), shows its output live in the pane and, once the run is judged and its
// last output is in the pane, puts the three values into their fields together, or none of
// them and says why.
//
// One run at a time: starting again while a run is in progress stops that child and drops
// its output, so the fields never mix values of two runs.
class GenerateCommand : public QObject
{
    Q_OBJECT

public:
    // How long typing in the jar field pauses before a JVM is started for the jar.
    static constexpr std::chrono::milliseconds PrepareDelay{400};

    using MessageSink = std::function<void(const QString& text)>;

    GenerateCommand(const GenerateFields& fields, MessageSink showMessage,
                    QObject* parent = nullptr);
    ~GenerateCommand() override;

    void start();
    // Stops a running child and drops its output; no values are taken.
    void stop();
    // As stop(), and also ends the JVM waiting in reserve and the pending start of one: for a
    // window that closes, which leaves no child behind.
    void endChildren();
    bool isRunning() const;

signals:
    void runningChanged(bool running);
    // What the status bar should say: the run's progress, then how it ended.
    void statusChanged(const QString& text);
    // A checked set has just been put into the three fields.
    void valuesAccepted(const QString& privateKey, const QString& publicKey,
                        const QString& encryptedPassword);
    // A press has been dealt with in full: values taken, or the failure reported. Not sent
    // for a press with an empty path, which only shows its box.
    void done(const GenerateReport& report);

private:
    void dropRun();
    void onEnded(const RunVerdict& verdict, const QString& errorOutput);
    void onNotStarted(const GenerateReport& failure);
    void conclude();
    void endWithoutRun(const GenerateReport& report, bool wasRunning);
    void showErrorOutput(bool keepInView);
    void report(const GenerateReport& report);

    GenerateFields m_fields;
    MessageSink m_showMessage;
    PaneOutput* m_output;
    KeyToolRun* m_run;
    // The run has been judged; its last output is still being written to the pane.
    bool m_finishing = false;
    RunVerdict m_verdict; // while finishing: shown once the pane has all the output
    QString m_errorOutput;
    QElapsedTimer m_runTime;
    QTimer m_clock;
    QTimer m_prepareDelay;
};
