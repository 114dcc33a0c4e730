#include "ApplicationSetup.h"
#include "PlainMessage.h"
#include "Unit1.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

class TestAppSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void namedStyleApplies();
    void missingStyleIsReportedAndStartGoesOn();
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
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrune1.0"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kestrune"));
}

QTEST_MAIN(TestAppSetup)
#include "tst_appsetup.moc"
