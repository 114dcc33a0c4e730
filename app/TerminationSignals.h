#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGTERM at logout or from kill, SIGINT from
// Ctrl+C in a terminal, SIGHUP when the terminal goes away) into a Qt signal, delivered in
// the event loop, so the program can close its window and stop the key tool in order. A
// second such signal ends the program at once, as if none had been caught.
//
// One object per program, made after the application object. On Windows, where no such
// signals reach a windowed program, it does nothing: the system closes the window instead.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received();

private:
    void onNotified();

    QSocketNotifier* m_notifier = nullptr;
};
