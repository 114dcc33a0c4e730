#include "ApplicationSetup.h"
#include "SingleInstanceGuard.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before anything else: a second copy ends at once and leaves the first alone.
    SingleInstanceGuard guard(QString::fromLatin1(ApplicationTitle));
    switch (guard.acquire()) {
    case SingleInstanceGuard::Result::Acquired:
        break;
    case SingleInstanceGuard::Result::AlreadyRunning:
        return 0;
    case SingleInstanceGuard::Result::Unavailable:
        return 1;
    }

    QApplication app(argc, argv);
    setUpApplication(app);
    trySetStyle(app, QString::fromLatin1(DefaultStyleName));

    TForm1 form;
    form.showCentred();
    return app.exec();
}
