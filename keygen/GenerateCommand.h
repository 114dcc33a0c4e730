#pragma once

#include "ExtractValues.h"
#include "RunOutcome.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class CapturedRun;
class QLineEdit;
class QPlainTextEdit;
#include <QStringList>
class QTextDocument;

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
    // Stops a running child; its output so far stays in the pane, no values are taken.
    void stop();
    bool isRunning() const;

signals:
    void runningChanged(bool running);
    // A press has been dealt with in full: values taken, or the failure reported.
    void done(RunOutcome outcome);

private:
    void appendToPane(const QString& text);
    void onEnded(RunOutcome outcome);
    void applyValues(const ExtractedValues& values);

    GenerateFields m_fields;
    MessageSink m_showMessage;
    std::unique_ptr<CapturedRun> m_run;
};

// The pane's lines as the user sees them, without the empty remainder after a final break.
QStringList paneLines(const QTextDocument& document);
