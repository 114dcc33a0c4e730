#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

// A later start of the program brings the running copy's window to the front instead of
// opening a second one, and ends without a word.
//
// On Unix and macOS the copy that holds the single-instance lock listens on a local socket
// beside the lock, which only the user can reach; a later copy connects and asks. The socket
// is the system's own rather than Qt Network's: that module and the libraries it loads
// (Kerberos, proxy lookup) would cost every start well over a megabyte for one line of talk.
// On Windows the running copy marks its window instead, and a later copy finds the mark and
// brings that window forward itself.
class RunningCopy : public QObject
{
    Q_OBJECT

public:
    // In the copy that holds the lock in `folder`, once its window exists. On Unix, whatever
    // a dead copy left at the socket's place is cleared first: no live copy can be using it.
    RunningCopy(const QString& folder, const QString& name, QWidget* window,
                QObject* parent = nullptr);
    ~RunningCopy() override;

    // In a later copy, which found the lock in `folder` held, with an application object:
    // asks the running copy to show its window. Waits at most about a second and says
    // nothing. True whatever the running copy answers: the later copy ends. False when the
    // socket in the running copy's place, or the one listening on it, is another user's: it
    // is told nothing, and with no copy of this user's to bring forward, the later copy opens
    // its own window.
    static bool askToComeForward(const QString& folder, const QString& name);

private:
    // How a later copy finds this one: the listening socket on Unix (RunningCopyUnix.cpp), the
    // window's mark on Windows (RunningCopyWindows.cpp).
    class Presence;
    std::unique_ptr<Presence> m_presence;
};
