#pragma once

#include "GenerateReport.h"
#include "JavaFinder.h"
#include "KeyToolCommand.h"
#include "KeyToolReserve.h"
#include "MarkedLines.h"
#include "RequestGeneration.h"
#include "RunOutcome.h"
#include "RunVerdict.h"

#include <QObject>
#include <QString>

#include <optional>
#include <variant>

class CapturedRun;

// What a run of the key tool was started with.
struct KeyToolLaunch
{
    QString jarPath;
    std::optional<FoundJava> java; // the Java launcher, where it was found and which Java it is
};

// A press of Generate, from the checks of its jar path to the judged result: finds the Java
// launcher, runs the key tool hidden through our launcher class with the password on its
// standard input and its output captured, and judges what it printed against the password.
//
// Once a jar has been named (prepare()), a JVM for it is started ahead of the press and waits
// in reserve (KeyToolReserve), so that the press does not wait for a JVM to start; a press
// that finds none fitting starts its own, and after every run the next one is put in reserve,
// as it is when the jar changes on disk.
// A path a press would refuse never reaches a JVM, not even in reserve.
//
// One run at a time: starting again stops a run still in progress and drops whatever it would
// still deliver, so a result never mixes two runs. Destroying the object stops its children.
class KeyToolRun : public QObject
{
    Q_OBJECT

public:
    explicit KeyToolRun(QObject* parent = nullptr);
    ~KeyToolRun() override;

    // Puts a JVM for this jar in reserve when a press would run it now; ends the one waiting
    // when a press would not.
    void prepare(const QString& jarPath);

    // Stops the run in progress, checks the jar path and starts the tool with the password.
    // Returns why the checks refused them: then no child was started and no signal follows.
    // Otherwise exactly one of ended() and notStarted() follows, from the event loop.
    std::optional<GenerateReport> start(const QString& jarPath, const QString& password);
    // Stops a running child and drops its output; no signal follows.
    void stop();
    // Stops a running child and ends the JVM waiting in reserve: no child of this object is
    // left, and none is started again until the next prepare() or start().
    void endChildren();
    bool isRunning() const;
    // Whether the password of the latest press is still in memory here. It is from the press
    // until its run is judged or dropped, and overwritten then.
    bool holdsPassword() const { return !m_password.isNull(); }

    // What the latest press that passed its checks was started with.
    const KeyToolLaunch& launch() const { return m_launch; }

    // Where a press looks for Java instead of this system's places (a test's made-up ones).
    void setJavaSearchRoots(const JavaSearchRoots& roots);
    // Where the launcher class is put instead of the user's cache folder.
    void setLauncherFolder(const QString& folder) { m_launcherFolder = folder; }

    KeyToolReserve& reserve() { return m_reserve; }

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
    struct PlannedRun
    {
        KeyToolLaunch launch;
        KeyToolCommand command;
    };
    // The checks of a press and what it would start; a refusal when it would start nothing.
    std::variant<PlannedRun, GenerateReport> planFor(const QString& jarPath) const;
    // The Java a run starts: the one place that decides it.
    std::optional<FoundJava> javaToRun() const;
    // Puts a JVM for this jar in reserve when a press would run it now; ends the one waiting
    // when a press would not.
    void warmUpReserve(const QString& jarPath);
    // The one place a JVM that died in reserve is dealt with, whether it died while it waited
    // or a press took it dead.
    void replaceDeadReserve(const QString& jarPath, bool takenByThePress);
    // Starts a JVM of its own for the command; its output and end come back to this object.
    void startChild(const KeyToolCommand& command);
    // Takes over a run that was started before, already a child of this object: from now on
    // its output and end come here.
    void adopt(CapturedRun* run);
    void deliver(const QString& piece);
    void onChildEnded(RunOutcome outcome);

    KeyToolLaunch m_launch;
    KeyToolCommand m_command;
    std::optional<JavaSearchRoots> m_javaSearchRoots;
    std::optional<QString> m_launcherFolder;
    // The password the running tool was given, whatever the caller holds by now: a copy of its
    // own, overwritten once the run is judged or dropped.
    QString m_password;
    // What the tool wrote on standard output, as far as values can be read from it.
    MarkedLines m_standardOutput;
    // Not a child of this object: the JVM waiting in it is not among the window's objects.
    KeyToolReserve m_reserve;
    // The running child, a child of this object (found among the window's objects, and gone
    // with them), which owns it.
    CapturedRun* m_child = nullptr;
    bool m_childFromReserve = false;
    // A JVM that died in reserve was replaced once since the jar was last named or run.
    bool m_reserveReplaced = false;
    // Outdated by every press, stop and end of a run: what a run still has to deliver from the
    // event loop is dropped then.
    RequestGeneration m_runs;
    // Outdated by every press, stop and jar named: the JVM put in reserve after a run is then
    // no longer wanted.
    RequestGeneration m_reserveOrders;
};
