#include "ChildEndsWithParent.h"

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void endChildWithParent(QProcess& process)
{
    // The signal follows the thread that started the child, which is the main thread. A parent
    // that is already gone when the child gets here is noticed by the changed parent id.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
}
