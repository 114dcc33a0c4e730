#pragma once

#include "KeyToolCommand.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>

class CapturedRun;

// Everything a JVM in reserve was started with. A reserve serves a press only when the press
// would start exactly this: the same command, the jar and the Java launcher as they are on
// disk now (a jar replaced since would otherwise run as its old classes), the same environment.
struct ReserveKey
{
    KeyToolCommand command;
    QStringList fileStates; // the jar's and the launcher's path, size and times
    QStringList environment;

    bool operator==(const ReserveKey&) const = default;
};

// The key for a command as the files and the environment are now.
ReserveKey reserveKeyFor(const KeyToolCommand& command, const QString& jarPath);

// One JVM started ahead of a press with the key tool loaded, waiting on its standard input for
// the password, so that a press does not wait for a JVM to start.
//
// At most one is kept. It is replaced when it no longer fits what a press would start, and
// ended after an idle time without a press, when cleared (as a closing window does), when this
// object goes, or with this program (the child setup ties it to the program's life). One that dies while it waits is started again
// once; after that the next press starts its own JVM. What it writes before a press is kept
// for that press.
class KeyToolReserve : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes DefaultIdleTime{10};

    explicit KeyToolReserve(QObject* parent = nullptr);
    ~KeyToolReserve() override;

    // Has a JVM for this key waiting, starting one (and ending another) when needed.
    void prepare(const ReserveKey& key);
    // The waiting JVM when it was started for this key, with what it has written on standard
    // output so far; nothing otherwise. Either way none is waiting afterwards.
    std::unique_ptr<CapturedRun> take(const ReserveKey& key, QString* outputSoFar);
    // Ends the waiting JVM, if any.
    void clear();

    bool isWaiting() const { return m_waiting != nullptr; }
    qint64 processId() const;

    void setIdleTime(std::chrono::milliseconds idle) { m_idle.setInterval(idle); }

private:
    void start();
    void onEndedWhileWaiting();

    std::unique_ptr<CapturedRun> m_waiting;
    ReserveKey m_key;
    QString m_outputSoFar;
    bool m_restarted = false; // the JVM for m_key died once already
    quint64 m_epoch = 0;      // counts starts, takes and clears
    QTimer m_idle;
};
