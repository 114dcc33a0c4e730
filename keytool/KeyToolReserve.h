#pragma once

#include "KeyToolCommand.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>

class CapturedRun;

// Everything a JVM in reserve was started with. A reserve serves a press only when the press
// would start exactly this: the same command, the jar and the Java launcher as they are on
// disk now (a jar replaced since would otherwise run as its old classes), the same environment.
struct ReserveKey
{
    KeyToolCommand command;
    QString jarPath;
    QStringList fileStates; // the jar's and the launcher's path, size and times
    QStringList environment;

    bool operator==(const ReserveKey&) const = default;
};

// The key for a command as the files and the environment are now.
ReserveKey reserveKeyFor(const KeyToolCommand& command, const QString& jarPath);

// One JVM started ahead of a press with the key tool loaded, waiting on its standard input for
// the password, so that a press does not wait for a JVM to start.
//
// At most one is kept, a child of this object, which owns it until a press takes it. It is
// replaced when it no longer fits what a press would start, and ended after an idle time
// without a press, when cleared (as a closing window does), when this object goes, or with this
// program (the child setup ties it to the program's life). Its jar is watched: once the jar
// changes on disk, jarChanged() asks for the next one, so that the next press is not the one to
// find it stale. One that dies while it waits is dropped and reported (died()); what to do then
// is its owner's to decide. What it writes before a press is kept for that press.
class KeyToolReserve : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes DefaultIdleTime{10};
    // How long the jar must stay unchanged before it is taken as replaced: a copy in progress
    // changes it many times.
    static constexpr std::chrono::milliseconds JarSettleTime{250};

    explicit KeyToolReserve(QObject* parent = nullptr);
    ~KeyToolReserve() override;

    // Has a JVM for this key waiting, starting one (and ending another) when needed.
    void warmUp(const ReserveKey& key);
    // The waiting JVM when it was started for this key, handed to newOwner (its QObject parent
    // from now on), with what it has written on standard output so far; null otherwise. Either
    // way none is waiting afterwards.
    CapturedRun* take(const ReserveKey& key, QObject* newOwner, QString* outputSoFar);
    // Ends the waiting JVM, if any.
    void clear();

    bool isWaiting() const { return m_waiting != nullptr; }
    qint64 processId() const;

    void setIdleTime(std::chrono::milliseconds idle) { m_idle.setInterval(idle); }

signals:
    // The jar of the waiting JVM has changed on disk: the JVM is stale, and whoever knows which
    // JVM a press would start now should warm that one up.
    void jarChanged(const QString& jarPath);
    // The waiting JVM ended before a press took it (killed, or it failed to start); none waits
    // now.
    void died(const QString& jarPath);

private:
    void start();
    void onEndedWhileWaiting();
    void endWaiting();
    void watchJar();
    void checkJar();

    CapturedRun* m_waiting = nullptr; // a child of this object
    ReserveKey m_key;
    QString m_outputSoFar;
    QTimer m_idle;
    QFileSystemWatcher m_jarWatch; // the jar, and its folder for a jar replaced by a rename
    QTimer m_jarSettle;
};
