#include "WindowsCommandLine.h"

#include <QTest>

namespace {

// How the Microsoft C run-time splits the argument part of a command line into argv:
// blanks separate arguments outside quotes; 2n backslashes before a quote give n
// backslashes and the quote opens or closes quoting; 2n+1 give n backslashes and a literal
// quote; backslashes elsewhere are literal; "" inside quotes is a literal quote.
QStringList splitLikeTheCRuntime(const QString& line)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype run = 0;
            while (i < line.size() && line.at(i) == QLatin1Char('\\')) {
                ++run;
                ++i;
            }
            if (i < line.size() && line.at(i) == QLatin1Char('"')) {
                current += QString(run / 2, QLatin1Char('\\'));
                if (run % 2 == 1) {
                    current += QLatin1Char('"');
                    ++i;
                }
                // An even run leaves the quote to be read as a quote below.
            } else {
                current += QString(run, QLatin1Char('\\'));
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

} // namespace

class TestWindowsCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void referenceSplitterFollowsTheRules_data();
    void referenceSplitterFollowsTheRules();
    void roundTrips_data();
    void roundTrips();
};

// The splitter is checked against hand-worked lines first, so that the round trip below
// does not merely agree with itself.
void TestWindowsCommandLine::referenceSplitterFollowsTheRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("blanks") << R"(a b	c)" << QStringList{"a", "b", "c"};
    QTest::newRow("quoted blank") << R"("a b" c)" << QStringList{"a b", "c"};
    QTest::newRow("escaped quote") << R"(a\"b)" << QStringList{R"(a"b)"};
    QTest::newRow("literal backslashes") << R"(a\\b\c)" << QStringList{R"(a\\b\c)"};
    QTest::newRow("even run before quote") << R"("a\\" b)" << QStringList{R"(a\)", "b"};
    QTest::newRow("odd run before quote") << R"("a\\\" b")" << QStringList{R"(a\" b)"};
    QTest::newRow("empty quoted") << R"("" x)" << QStringList{"", "x"};
}

void TestWindowsCommandLine::referenceSplitterFollowsTheRules()
{
    QFETCH(QString, line);
    QFETCH(QStringList, arguments);
    QCOMPARE(splitLikeTheCRuntime(line), arguments);
}

void TestWindowsCommandLine::roundTrips_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain") << QStringList{"-cp", "druid.jar", "123456"};
    QTest::newRow("spaces") << QStringList{R"(C:\Program Files\druid 1.2.jar)", "pass word"};
    QTest::newRow("tabs") << QStringList{"a\tb", "\t"};
    QTest::newRow("quotes") << QStringList{R"(say "hi")", R"(")", R"("")"};
    QTest::newRow("trailing backslashes") << QStringList{R"(C:\dir\)", R"(x\\)", R"(\)"};
    QTest::newRow("backslash-quote runs")
        << QStringList{R"(a\"b)", R"(a\\"b)", R"(a\\\"b)", R"(\\"\\")"};
    QTest::newRow("wildcards") << QStringList{"*", "?", "*.jar", "a?b*"};
    QTest::newRow("empty") << QStringList{"", "x", ""};
    QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("密码"),
                                              QString::fromUtf8("ünï ©")};
    QTest::newRow("leading dash and at") << QStringList{"-version", "@args.txt"};
}

void TestWindowsCommandLine::roundTrips()
{
    QFETCH(QStringList, arguments);
    const QString line = joinWindowsArguments(arguments);
    QCOMPARE(splitLikeTheCRuntime(line), arguments);
    // Each argument is quoted, so the Java launcher expands no * or ? in it.
    for (const QString& argument : arguments) {
        const QString quoted = quoteWindowsArgument(argument);
        QVERIFY2(quoted.startsWith(QLatin1Char('"')) && quoted.endsWith(QLatin1Char('"')),
                 qPrintable(quoted));
    }
}

QTEST_APPLESS_MAIN(TestWindowsCommandLine)
#include "tst_windowscommandline.moc"
