#include "ApplicationSetup.h"
#include "CoreDumps.h"
#include "EarlierClassData.h"
#include "RunningCopy.h"
#include "SingleInstanceGuard.h"
#include "TerminationSignals.h"
#include "TextLocale.h"
#include "Unit1.h"
#include "WindowLossWatch.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>
#include <memory>
#include <thread>

// The program's start in the order it must happen (core dumps, the single copy, the window,
// the end), read top to bottom.
int main(int argc, char* argv[])
{
    // First of all: the password will be in this process's memory.
    disableCoreDumps();

    // Before anything else: a second copy brings the first one's window to the front and
    // ends. When no lock can be made at all, a second window is better than none.
    const QString title = QString::fromLatin1(ApplicationTitle);
    SingleInstanceGuard guard(title);
    const SingleInstanceGuard::Result lock = guard.acquire();
    switch (lock) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::AlreadyRunning: {
        // Qt's sockets want an application object; this one opens no window.
        {
            const QCoreApplication asking(argc, argv);
            if (RunningCopy::askToComeForward(guard.folder(), title))
                return 0;
        }
        // Another user's socket where the running copy's belongs: there is no copy of this
        // user's to bring forward, so this one opens its window, without the lock.
        std::fprintf(stderr, "%s: the running copy's socket is another user's; starting anyway\n",
                     ApplicationTitle);
        break;
    }
    case SingleInstanceGuard::Result::Unavailable:
        std::fprintf(stderr, "%s: starting without the single-instance lock: %s\n",
                     ApplicationTitle, qPrintable(guard.problem()));
        break;
    }

    QApplication app(argc, argv);
    useUtf8CharacterTypes();
    setUpApplication(app);
    trySetStyle(app, QString::fromLatin1(DefaultStyleName));

    // The earlier version's class-data archives go, on a thread of their own so that the
    // window does not wait for the disk; joined as the program ends.
    const std::jthread earlierClassData(
        removeEarlierClassData, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));

    TForm1 form;
    form.showCentred();

    // Later starts bring this window to the front.
    std::unique_ptr<RunningCopy> runningCopy;
    if (lock == SingleInstanceGuard::Result::Acquired)
        runningCopy = std::make_unique<RunningCopy>(guard.folder(), title, &form);

    // Asked to end, or the window taken away from outside: close the window, which stops a
    // running key tool, and leave.
    const auto endInOrder = [&form] {
        form.close();
        QCoreApplication::quit();
    };
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &form, endInOrder);
    WindowLossWatch windowLoss(&form);
    QObject::connect(&windowLoss, &WindowLossWatch::lost, &form, endInOrder, Qt::QueuedConnection);
    return app.exec();
}
