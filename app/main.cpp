#include "ApplicationSetup.h"
#include "CoreDumps.h"
#include "SingleInstanceGuard.h"
#include "TerminationSignals.h"
#include "Unit1.h"
#include "WindowLossWatch.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // First of all: the password will be in this process's memory.
    disableCoreDumps();

    // Before anything else: a second copy ends at once and leaves the first alone. When no
    // lock can be made at all, a second window is better than none.
    SingleInstanceGuard guard(QString::fromLatin1(ApplicationTitle));
    switch (guard.acquire()) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::AlreadyRunning:
        return 0;
    case SingleInstanceGuard::Result::Unavailable:
        std::fprintf(stderr, "%s: starting without the single-instance lock: %s\n",
                     ApplicationTitle, qPrintable(guard.problem()));
        break;
    }

    QApplication app(argc, argv);
    setUpApplication(app);
    trySetStyle(app, QString::fromLatin1(DefaultStyleName));

    TForm1 form;
    form.showCentred();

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
