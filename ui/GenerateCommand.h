#pragma once

#include "ClassDataArchive.h"
#include "GenerateReport.h"
#include "MarkedLines.h"
#include "RunOutcome.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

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
// output live in the pane and, once it has ended, checks the three values it printed and
// puts them into their fields together, or none of them and says why.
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
    static std::unique_ptr<ClassDataArchive> archiveFor(const QString& jarPath,
                                                        const QString& launcher);
    void makeArchive();
    void onEnded(RunOutcome outcome);
    void conclude();
    void endWithoutRun(const GenerateReport& report, bool wasRunning);
    void showErrorOutput(bool keepInView);
    void report(const GenerateReport& report);

    GenerateFields m_fields;
    MessageSink m_showMessage;
    PaneOutput* m_output;
    // Declared ahead of the runs, so that a run being destroyed has stopped its JVM before the
    // archive it was writing is removed.
    std::unique_ptr<ClassDataArchive> m_archive;
    std::unique_ptr<ClassDataArchive> m_makerArchive;
    std::unique_ptr<CapturedRun> m_run;
    // After a press that found no class-data archive for its jar: the key tool run once more,
    // out of sight, to write one at its exit, so that the press itself never waits for that.
    std::unique_ptr<CapturedRun> m_archiveMaker;
    QString m_jarPath; // what the last press ran, for the archive made after it
    QString m_launcher;
    // The password the running tool was given, whatever the field holds by now.
    QString m_password;
    // What the tool wrote on standard output, as far as values can be read from it: they are
    // read from here, the pane being only a view that the user may edit.
    MarkedLines m_standardOutput;
    // The child has ended; its last output is still being written to the pane.
    bool m_finishing = false;
    QString m_errorOutput;
    int m_exitCode = 0;
    bool m_crashed = false;
    qint64 m_outputLimitReached = 0; // the limit, when the run was stopped at it
    bool m_javaMissing = false;
    bool m_passwordVisible = false; // the running tool has the password on its command line
    QElapsedTimer m_runTime;
    QTimer m_clock;
};
