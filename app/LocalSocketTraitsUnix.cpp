#include "LocalSocketTraits.h"

#include <unistd.h>

// macOS and the BSDs: no path names a folder by its descriptor.
int openFolderForSocketPath(const QByteArray&)
{
    return -1;
}

QByteArray socketPathThroughFolder(int, const QByteArray&)
{
    return {};
}

bool peerIsUser(int fd)
{
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
}

void keepSigpipeAway(int fd)
{
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
}

int sendFlags()
{
    return 0;
}
