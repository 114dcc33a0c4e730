#include "ChildProcessSetup.h"

#include "ChildEndsWithParent.h"
#include "Utf8Locale.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

void setUpChildProcess(QProcess& process, const KeyToolCommand& command)
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);

    // Java decodes its arguments, the jar path among them, in the charset of the locale it runs
    // in: under LC_ALL=C, or with no locale set, a Chinese folder name would arrive as
    // replacement characters. Only the locale is changed.
    if (const QByteArray locale = utf8LocaleName(); !locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        process.setProcessEnvironment(environment);
    }

    endChildWithParent(process);
}

RunOutcome startFailureOutcome()
{
    // A program that cannot be run (missing, not executable, not a program, a bad #! line)
    // is reported by the forked child, while the descriptors stay free. A start that failed
    // for want of descriptors is reported at once, with the table still full: then there is
    // no room for a pipe now either.
    int probe[2];
    if (::pipe(probe) == 0) {
        ::close(probe[0]);
        ::close(probe[1]);
        return RunOutcome::ProcessFailed;
    }
    return errno == EMFILE || errno == ENFILE ? RunOutcome::PipeFailed : RunOutcome::ProcessFailed;
}
