#pragma once

#include <QByteArray>

#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Someone else listening where the running copy's socket belongs: a child process binds the
// socket at `path` as this user, so that the file is this user's as the running copy's would
// be, then becomes `otherUser` and listens, which makes the listener that user's to anyone who
// connects. It takes one connection and notes whether anything was said on it. Needs root.
class ListenerOfAnotherUser
{
public:
    enum Outcome
    {
        Silent = 0,     // connected, and closed without a word
        Spoken = 1,     // something was sent
        NoCaller = 2,   // no one connected
        NotSetUp = 5,   // the listener could not be made
        Unfinished = -1 // the child did not end
    };

    ListenerOfAnotherUser(const QByteArray& path, uid_t otherUser)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::_exit(listen(path, otherUser, ready[1]));
        }
        ::close(ready[1]);
        char byte = 0;
        m_listening = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ListenerOfAnotherUser()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    ListenerOfAnotherUser(const ListenerOfAnotherUser&) = delete;
    ListenerOfAnotherUser& operator=(const ListenerOfAnotherUser&) = delete;

    bool isListening() const { return m_listening; }

    // Waits for the child, which gives up on its own after a few seconds.
    int outcome()
    {
        if (m_child <= 0)
            return NotSetUp;
        int status = 0;
        const bool ended = ::waitpid(m_child, &status, 0) == m_child;
        m_child = -1;
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : Unfinished;
    }

private:
    static int listen(const QByteArray& path, uid_t otherUser, int ready)
    {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (listening < 0 || size_t(path.size()) >= sizeof address.sun_path)
            return NotSetUp;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return NotSetUp;
        // A listener's credentials are the ones it has when it starts listening.
        if (::setgid(otherUser) != 0 || ::setuid(otherUser) != 0 || ::listen(listening, 4) != 0 ||
            ::write(ready, "r", 1) != 1)
            return NotSetUp;
        pollfd incoming{listening, POLLIN, 0};
        if (::poll(&incoming, 1, 10000) != 1)
            return NoCaller;
        const int fd = ::accept(listening, nullptr, nullptr);
        pollfd readable{fd, POLLIN, 0};
        char got[64];
        if (fd < 0 || ::poll(&readable, 1, 10000) != 1)
            return NotSetUp;
        return ::recv(fd, got, sizeof got, 0) == 0 ? Silent : Spoken;
    }

    pid_t m_child = -1;
    bool m_listening = false;
};
