#pragma once

#include "GenerateReport.h"
#include "JavaFinder.h"
#include "KeyToolCommand.h"
#include "MarkedLines.h"
#include "RunOutcome.h"
#include "RunVerdict.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CapturedRun;
class ClassDataArchive;

// What a run of the key tool was started with.
struct KeyToolLaunch
{
    QString jarPath;
    QString launcher;              // the Java launcher; empty when none was found
    std::optional<FoundJava> java; // where it was found, and which Java it is
    // The password is on the tool's command line, which other local users can read (Java 8 on
    // Unix).
    bool passwordVisibleToOthers = false;
};

// A press of Generate, from the checks of its jar path and password to the judged result: finds
// the Java launcher, picks the class-data archive, runs the key tool hidden with its output
// captured, and judges what it printed against the password it was given.
//
// A press only maps an archive that is there: writing one at the JVM's exit would make the
// user wait for it. After a press that found none for its jar and went well, the tool runs once
// more, out of sight, to write one for the next press.
//
// One run at a time: starting again stops a run still in progress and drops whatever it would
// still deliver, so a result never mixes two runs. Destroying the object stops its children.
class KeyToolRun : public QObject
{
    Q_OBJECT

public:
    explicit KeyToolRun(QObject* parent = nullptr);
    ~KeyToolRun() override;

    // Stops the run in progress, checks the jar path and the password and starts the tool on
    // them. Returns why the checks refused them: then no child was started and no signal
    // follows. Otherwise exactly one of ended() and notStarted() follows, from the event loop.
    std::optional<GenerateReport> start(const QString& jarPath, const QString& password);
    // Stops a running child and drops its output; no signal follows.
    void stop();
    bool isRunning() const;

    // What the latest press that passed its checks was started with.
    const KeyToolLaunch& launch() const { return m_launch; }

    // Where a press looks for Java instead of this system's places (a test's made-up ones).
    void setJavaSearchRoots(const JavaSearchRoots& roots);

signals:
    // A piece of the tool's standard output, as it arrives.
    void output(const QString& piece);
    // The tool was not started after all: no Java launcher, no pipes, no process. The report
    // says which.
    void notStarted(const GenerateReport& report);
    // The tool has ended and what it printed has been judged. errorOutput is what it wrote on
    // standard error, which is never read for values.
    void ended(const RunVerdict& verdict, const QString& errorOutput);

private:
    // The Java a run starts: the one place that decides it.
    std::optional<FoundJava> javaToRun() const;
    static std::unique_ptr<ClassDataArchive> archiveFor(const KeyToolLaunch& launch);
    // Starts the child for the command; its output and end come back to this object.
    void startChild(const KeyToolCommand& command);
    void onChildEnded(RunOutcome outcome);
    void writeArchive();

    KeyToolLaunch m_launch;
    std::optional<JavaSearchRoots> m_javaSearchRoots;
    // The password the running tool was given, whatever the caller holds by now.
    QString m_password;
    // What the tool wrote on standard output, as far as values can be read from it.
    MarkedLines m_standardOutput;
    // Declared ahead of the runs, so that a run being destroyed has stopped its JVM before the
    // archive it was using or writing is removed.
    std::unique_ptr<ClassDataArchive> m_pressArchive; // the one the press's run maps
    std::unique_ptr<ClassDataArchive> m_archiveBeingWritten;
    std::unique_ptr<CapturedRun> m_child;
    // The run out of sight that writes m_archiveBeingWritten at its exit.
    std::unique_ptr<CapturedRun> m_archiveWriter;
};
