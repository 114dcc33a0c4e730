#pragma once

#include <QByteArray>

#include <sys/socket.h>

// What Unix systems do differently with the local socket the running copy listens on.

// A folder whose own path is too long for a socket address can be named through a descriptor
// of it (Linux: /proc/self/fd/N/...). The descriptor, to close once done, or -1 where the
// system has no such path.
int openFolderForSocketPath(const QByteArray& encodedFolder);
// The path of the socket <name>.socket in the folder open as folderFd.
QByteArray socketPathThroughFolder(int folderFd, const QByteArray& encodedName);

// Whether the other end of a connection runs as this user.
bool peerIsUser(int fd);

// A peer gone early must not end the program with SIGPIPE: the socket is set so where the
// system sets it per socket (macOS), and the flags for send() say so where it sets it per call
// (Linux).
void keepSigpipeAway(int fd);
int sendFlags();
