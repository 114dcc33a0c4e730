/*
 * Names a deep folder by its descriptor under /proc, which resolves only while that descriptor
 * stays open, and checks peers by the credentials the kernel holds.
 */
#include "LocalSocketTraits.h"

#include <fcntl.h>
#include <unistd.h>

int openFolderForSocketPath(const QByteArray& encodedFolder)
{
    return ::open(encodedFolder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

QByteArray socketPathThroughFolder(int folderFd, const QByteArray& encodedName)
{
    return "/proc/self/fd/" + QByteArray::number(folderFd) + '/' + encodedName + ".socket";
}

bool peerIsUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The uid is the peer's effective one from when it connected or called listen().
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials && credentials.uid == ::geteuid();
}

void keepSigpipeAway(int) {}

int sendFlags()
{
    return MSG_NOSIGNAL;
}
