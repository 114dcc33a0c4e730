#include "ApplicationSetup.h"
#include "CoreDumps.h"
#include "PlainMessage.h"
#include "Unit1.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

class TestAppSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void namedStyleApplies();
    void missingStyleIsReportedAndStartGoesOn();
    void windowCarriesTheProgramIcon();
    void coreDumpsAreOff();
};

void TestAppSetup::cleanup()
{
    PlainMessage::setObserver({});
    qApp->setStyleSheet(QString());
}

void TestAppSetup::namedStyleApplies()
{
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    QVERIFY(trySetStyle(*qApp, QString::fromLatin1(DefaultStyleName)));
    QCOMPARE(messages, QStringList());
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("QPushButton")));
}

void TestAppSetup::missingStyleIsReportedAndStartGoesOn()
{
    setUpApplication(*qApp);
    QStringList messages;
    PlainMessage::setObserver([&](const QString& text) { messages.append(text); });
    QVERIFY(!trySetStyle(*qApp, QStringLiteral("No Such Style")));
    QCOMPARE(messages, QStringList{QStringLiteral("Style 'No Such Style' not found")});
    QCOMPARE(qApp->styleSheet(), QString());

    // Start-up goes on in the system look.
    TForm1 form;
    form.showCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrune"));
}

void TestAppSetup::windowCarriesTheProgramIcon()
{
    setUpApplication(*qApp);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("kestrune"));

    TForm1 form;
    const QList<QSize> sizes = form.windowIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        const QString name = QStringLiteral(":/icons/kestrune-%1.png").arg(size);
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(name));
        // Built in and drawn for that size: the key in the middle is opaque, the rounded
        // corner is not.
        const QImage image(name);
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
        QVERIFY2(qAlpha(image.pixel(0, 0)) < 255, qPrintable(name));
    }
}

void TestAppSetup::coreDumpsAreOff()
{
#ifdef Q_OS_UNIX
    disableCoreDumps();
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_CORE, &limit), 0);
    QCOMPARE(limit.rlim_cur, rlim_t(0));
    QCOMPARE(limit.rlim_max, rlim_t(0));
#ifdef Q_OS_LINUX
    QCOMPARE(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
#endif
#else
    QSKIP("nothing is changed on this platform");
#endif
}

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
