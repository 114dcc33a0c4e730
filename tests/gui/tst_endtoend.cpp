#include "ProgramWindows.h"
#include "ToolOutput.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// More controls, in window-client pixels (see ProgramWindows.h).
constexpr QPoint CopyPrivateKey = onGroupBox(378, 110, 75, 25); // Button7
constexpr QPoint CopyPublicKey = onGroupBox(378, 150, 75, 25);  // Button5
constexpr QPoint CopyPassword = onGroupBox(378, 190, 75, 25);   // Button6

constexpr int WindowTimeoutMs = 30000;
constexpr int BoxTimeoutMs = 15000;
// A JVM start is well under a second here; a loaded CI machine may need far longer.
constexpr int RunTimeoutMs = 30000;
constexpr int ExitTimeoutMs = 10000;

struct Values
{
    QByteArray privateKey;
    QByteArray publicKey;
    QByteArray encryptedPassword;
};

} // namespace

// Generate and copy with the built program in a real window, driven with the mouse and
// keyboard from outside, against the key tool double in a real JVM.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedPathWithSpacesGivesGenuineValues();
    void failedRunKeepsValuesAndShowsTheError_data();
    void failedRunKeepsValuesAndShowsTheError();
    void pastedNonAsciiPathAndPasswordReachTheTool();
    void keyboardAloneGenerates();

private:
    // Saves the screen and what the program printed.
    void recordFailure();
    // Every helper returns false, or nothing, with the reason in m_error.
    bool fail(const QString& message);
    bool failWithSession(const QString& what);

    QString placeJar(const QString& source, const QString& relativePath);
    // Replaces a field's text, typed or pasted from another program. The path field is then
    // copied back to check it holds exactly that text.
    bool enterPath(const QString& path, bool paste = false);
    bool enterPassword(const QString& password, bool paste = false);
    // Presses a copy button, checks the confirmation appears and goes away when answered,
    // and returns what is then on the clipboard.
    std::optional<QByteArray> copy(QPoint button);
    // Presses Generate and copies the three values once the first of them is there.
    bool generate(Values* values);
    // A field's or the pane's whole text, selected and copied as a person would; empty when
    // nothing was copied.
    std::optional<QByteArray> copyAll(QPoint where);
    // The password that the public key decrypts from the encrypted one, as hex of its UTF-8.
    std::optional<QByteArray> decryptedHex(const Values& values);
    bool exitWithButton();

    XSession m_x;
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<PrivateRuntimeDir> m_runtime;
    std::unique_ptr<StartedProgram> m_program;
    QString m_window;
    QString m_error;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    QVERIFY(QDir().mkpath(QStringLiteral(KESTRUNE_ARTIFACTS_DIR)));
}

void TestEndToEnd::init()
{
    m_error.clear();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_files->isValid());
    m_runtime = std::make_unique<PrivateRuntimeDir>();
    QVERIFY(m_runtime->isValid());
    m_program =
        std::make_unique<StartedProgram>(m_x, QStringLiteral(KESTRUNE_BINARY), m_runtime->path());
    QVERIFY2(m_program->start(), KESTRUNE_BINARY " could not be started");
    m_window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &m_program->process());
    if (m_window.isEmpty())
        recordFailure(); // cleanup() is not called after a failed init()
    QVERIFY2(!m_window.isEmpty(), qPrintable(m_x.lastError()));
}

void TestEndToEnd::cleanup()
{
    if (QTest::currentTestFailed())
        recordFailure();
    m_program.reset();
    m_runtime.reset();
    m_files.reset();
    m_window.clear();
}

void TestEndToEnd::recordFailure()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* row = QTest::currentDataTag())
        name +=
            QLatin1Char('-') + QString::fromUtf8(row).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString picture = QDir(QStringLiteral(KESTRUNE_ARTIFACTS_DIR))
                                .filePath(QStringLiteral("tst_endtoend-%1-failure.png").arg(name));
    if (m_x.screenshot(QStringLiteral("root"), picture))
        qInfo("screen at the failure: %s", qPrintable(picture));
    if (m_program)
        qInfo("program printed: %s", qPrintable(m_program->output()));
}

bool TestEndToEnd::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool TestEndToEnd::failWithSession(const QString& what)
{
    return fail(what + QStringLiteral(": ") + m_x.lastError());
}

QString TestEndToEnd::placeJar(const QString& source, const QString& relativePath)
{
    const QString target = m_files->filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
        return {};
    return target;
}

bool TestEndToEnd::enterPath(const QString& path, bool paste)
{
    if (paste && !m_x.offerClipboard(path.toUtf8()))
        return failWithSession(QStringLiteral("offering the path"));
    if (!m_x.click(m_window, PathEdit) || !m_x.key({QStringLiteral("ctrl+a")}))
        return failWithSession(QStringLiteral("selecting the path field"));
    if (paste ? !m_x.key({QStringLiteral("ctrl+v")}) : !m_x.type(path))
        return failWithSession(QStringLiteral("entering the path"));
    // Checking the field offers other text; the paste must have arrived first.
    if (paste && !m_x.waitForPaste(BoxTimeoutMs))
        return failWithSession(QStringLiteral("pasting the path"));
    const std::optional<QByteArray> held = copyAll(PathEdit);
    if (!held)
        return false;
    if (*held != path.toUtf8())
        return fail(QStringLiteral("the path field holds '%1' instead of '%2'")
                        .arg(QString::fromUtf8(*held), path));
    return true;
}

bool TestEndToEnd::enterPassword(const QString& password, bool paste)
{
    // The field shows dots and copies nothing; what it held shows in the decrypted password.
    if (paste && !m_x.offerClipboard(password.toUtf8()))
        return failWithSession(QStringLiteral("offering the password"));
    if (!m_x.click(m_window, PasswordEdit) || !m_x.key({QStringLiteral("ctrl+a")}))
        return failWithSession(QStringLiteral("selecting the password field"));
    if (paste ? !m_x.key({QStringLiteral("ctrl+v")}) : !m_x.type(password))
        return failWithSession(QStringLiteral("entering the password"));
    return true;
}

std::optional<QByteArray> TestEndToEnd::copy(QPoint button)
{
    const QString where =
        QStringLiteral("the copy button at %1,%2").arg(button.x()).arg(button.y());
    if (!m_x.click(m_window, button)) {
        failWithSession(QStringLiteral("pressing ") + where);
        return std::nullopt;
    }
    const QString box = m_x.waitForWindow(MessageBoxName, BoxTimeoutMs);
    if (box.isEmpty()) {
        failWithSession(QStringLiteral("no confirmation after pressing ") + where);
        return std::nullopt;
    }
    // The box has the keyboard: OK is its default button.
    if (!m_x.waitForActive(box, BoxTimeoutMs) || !m_x.key({QStringLiteral("Return")}) ||
        !m_x.waitForNoWindow(MessageBoxName, BoxTimeoutMs)) {
        failWithSession(QStringLiteral("answering the confirmation after pressing ") + where);
        return std::nullopt;
    }
    std::optional<QByteArray> value = m_x.clipboard();
    if (!value)
        failWithSession(QStringLiteral("reading the clipboard after pressing ") + where);
    return value;
}

bool TestEndToEnd::generate(Values* values)
{
    if (!m_x.click(m_window, GenerateButton))
        return failWithSession(QStringLiteral("pressing Generate"));

    // All three are filled at once when the run ends; until then the field copies as empty.
    const QDeadlineTimer deadline(RunTimeoutMs);
    std::optional<QByteArray> privateKey;
    do {
        privateKey = copy(CopyPrivateKey);
        if (!privateKey)
            return false;
    } while (privateKey->isEmpty() && !deadline.hasExpired());
    if (privateKey->isEmpty()) {
        const std::optional<QByteArray> pane = copyAll(Pane);
        return fail(QStringLiteral("the private key copied as empty for %1 ms after Generate; "
                                   "the pane holds %2")
                        .arg(RunTimeoutMs)
                        .arg(pane ? QString::fromUtf8(*pane) : m_error));
    }

    const std::optional<QByteArray> publicKey = copy(CopyPublicKey);
    if (!publicKey)
        return false;
    const std::optional<QByteArray> encrypted = copy(CopyPassword);
    if (!encrypted)
        return false;
    *values = {*privateKey, *publicKey, *encrypted};
    return true;
}

std::optional<QByteArray> TestEndToEnd::copyAll(QPoint where)
{
    // Copying nothing leaves the clipboard alone: offer something else first, so that an
    // older text is not taken for this one.
    const QByteArray marker("(nothing was copied)");
    if (!m_x.offerClipboard(marker)) {
        failWithSession(QStringLiteral("clearing the clipboard"));
        return std::nullopt;
    }
    if (!m_x.click(m_window, where) ||
        !m_x.key({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")})) {
        failWithSession(
            QStringLiteral("selecting and copying at %1,%2").arg(where.x()).arg(where.y()));
        return std::nullopt;
    }
    // xdotool returns once the keys are sent; the program takes the clipboard when it gets to
    // them, which on a busy machine can be after a first look. So the marker going is the
    // sign the copy arrived, and only one that stays says nothing was copied.
    std::optional<QByteArray> text;
    const bool arrived = QTest::qWaitFor(
        [&] {
            text = m_x.clipboard();
            return !text || *text != marker;
        },
        BoxTimeoutMs);
    if (!text)
        failWithSession(QStringLiteral("reading what was copied"));
    else if (!arrived)
        text->clear();
    return text;
}

std::optional<QByteArray> TestEndToEnd::decryptedHex(const Values& values)
{
    const ToolRun check = m_x.run(
        QStringLiteral("java"),
        {QStringLiteral("-cp"), QStringLiteral(KEYTOOL_CHECK_JAR), QStringLiteral("KeyToolCheck"),
         QString::fromLatin1(values.publicKey), QString::fromLatin1(values.encryptedPassword),
         QString::fromLatin1(values.privateKey)},
        RunTimeoutMs);
    if (!check.ok()) {
        fail(QStringLiteral("the copied values do not belong together: ") + check.describe());
        return std::nullopt;
    }
    return check.out.trimmed();
}

bool TestEndToEnd::exitWithButton()
{
    if (!m_x.click(m_window, ExitButton))
        return failWithSession(QStringLiteral("pressing Exit"));
    if (!m_program->waitForExit(ExitTimeoutMs))
        return fail(QStringLiteral("the program still runs %1 ms after Exit").arg(ExitTimeoutMs));
    QProcess& process = m_program->process();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return fail(QStringLiteral("the program ended with status %1, exit code %2")
                        .arg(process.exitStatus())
                        .arg(process.exitCode()));
    return true;
}

void TestEndToEnd::typedPathWithSpacesGivesGenuineValues()
{
    const QString jar =
        placeJar(QStringLiteral(KEYTOOL_DOUBLE_JAR), QStringLiteral("druid jars/druid 1.2.jar"));
    QVERIFY(!jar.isEmpty());
    const QString password = QStringLiteral("Pa ss 12");
    QVERIFY2(enterPath(jar), qPrintable(m_error));
    QVERIFY2(enterPassword(password), qPrintable(m_error));

    Values values;
    QVERIFY2(generate(&values), qPrintable(m_error));
    // Whole base64 values, the private key being the longest.
    for (const QByteArray& value :
         {values.privateKey, values.publicKey, values.encryptedPassword}) {
        const auto decoded =
            QByteArray::fromBase64Encoding(value, QByteArray::AbortOnBase64DecodingErrors);
        QVERIFY2(decoded && decoded.decoded.size() >= 64, value.constData());
    }
    QVERIFY2(values.privateKey.size() > values.publicKey.size(), values.privateKey.constData());
    const std::optional<QByteArray> hex = decryptedHex(values);
    QVERIFY2(hex, qPrintable(m_error));
    QCOMPARE(*hex, password.toUtf8().toHex());

    // What was copied last stays on offer after the box has gone, while the window is used.
    for (const QPoint field : {PathEdit, PasswordEdit}) {
        QVERIFY2(m_x.click(m_window, field) && m_x.key({QStringLiteral("End")}),
                 qPrintable(m_x.lastError()));
        const std::optional<QByteArray> held = m_x.clipboard();
        QVERIFY2(held, qPrintable(m_x.lastError()));
        QCOMPARE(*held, values.encryptedPassword);
    }

    // The pane shows the tool's output as it came, after the line naming the Java.
    const std::optional<QByteArray> pane = copyAll(Pane);
    QVERIFY2(pane, qPrintable(m_error));
    QCOMPARE(toolOutputIn(QString::fromUtf8(*pane)).toUtf8(),
             "privateKey:" + values.privateKey + "\npublicKey:" + values.publicKey +
                 "\npassword:" + values.encryptedPassword + "\n");

    QVERIFY2(exitWithButton(), qPrintable(m_error));
}

void TestEndToEnd::failedRunKeepsValuesAndShowsTheError_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("complaint");
    // Java is not even started for a path that names no file.
    QTest::newRow("no such jar") << QString() << QStringLiteral("no such.jar")
                                 << QByteArray("no such.jar");
    QTest::newRow("jar without the key tool")
        << QStringLiteral(KEYTOOL_CHECK_JAR) << QStringLiteral("other tool.jar")
        << QByteArray("com.alibaba.druid.filter.config.ConfigTools");
}

void TestEndToEnd::failedRunKeepsValuesAndShowsTheError()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QByteArray, complaint);
    const QString goodJar =
        placeJar(QStringLiteral(KEYTOOL_DOUBLE_JAR), QStringLiteral("druid jars/druid 1.2.jar"));
    QVERIFY(!goodJar.isEmpty());
    const QString badJar = source.isEmpty()
                               ? m_files->filePath(QStringLiteral("druid jars/") + name)
                               : placeJar(source, QStringLiteral("druid jars/") + name);
    QVERIFY(!badJar.isEmpty());

    QVERIFY2(enterPath(goodJar), qPrintable(m_error));
    Values before;
    QVERIFY2(generate(&before), qPrintable(m_error));

    QVERIFY2(enterPath(badJar), qPrintable(m_error));
    QVERIFY2(m_x.click(m_window, GenerateButton), qPrintable(m_x.lastError()));
    // The launcher's complaint comes on standard error and is shown once the run has ended.
    std::optional<QByteArray> pane;
    const bool complained = QTest::qWaitFor(
        [&] {
            pane = copyAll(Pane);
            return !pane || pane->contains(complaint);
        },
        RunTimeoutMs);
    QVERIFY2(pane, qPrintable(m_error));
    QVERIFY2(complained, qPrintable(QStringLiteral("the pane holds '%1' %2 ms after Generate")
                                        .arg(QString::fromUtf8(*pane))
                                        .arg(RunTimeoutMs)));
    // The previous run's output went with the new press.
    QVERIFY2(!pane->contains("privateKey:"), pane->constData());

    // A run that failed says so in the pane only.
    const std::optional<QStringList> boxes = m_x.visibleWindows(MessageBoxName);
    QVERIFY2(boxes, qPrintable(m_x.lastError()));
    QVERIFY2(boxes->isEmpty(), "a message box opened after the failed run");

    // The clipboard holds the pane's text now, so each copy below shows the field's own text.
    const QList<std::pair<QPoint, QByteArray>> kept{{CopyPrivateKey, before.privateKey},
                                                    {CopyPublicKey, before.publicKey},
                                                    {CopyPassword, before.encryptedPassword}};
    for (const auto& [button, value] : kept) {
        const std::optional<QByteArray> copied = copy(button);
        QVERIFY2(copied, qPrintable(m_error));
        QCOMPARE(*copied, value);
    }

    QVERIFY2(exitWithButton(), qPrintable(m_error));
}

void TestEndToEnd::pastedNonAsciiPathAndPasswordReachTheTool()
{
    // xdotool cannot type these reliably; a person would paste them just the same.
    const QString jar = placeJar(QStringLiteral(KEYTOOL_DOUBLE_JAR),
                                 QString::fromUtf8("druid 密钥/Ärger ü 1.2.jar"));
    QVERIFY(!jar.isEmpty());
    const QString password = QString::fromUtf8("密码 Ä 1");
    QVERIFY2(enterPath(jar, true), qPrintable(m_error));
    QVERIFY2(enterPassword(password, true), qPrintable(m_error));

    Values values;
    QVERIFY2(generate(&values), qPrintable(m_error));
    const std::optional<QByteArray> hex = decryptedHex(values);
    QVERIFY2(hex, qPrintable(m_error));
    QCOMPARE(*hex, password.toUtf8().toHex());

    QVERIFY2(exitWithButton(), qPrintable(m_error));
}

void TestEndToEnd::keyboardAloneGenerates()
{
    const QString jar =
        placeJar(QStringLiteral(KEYTOOL_DOUBLE_JAR), QStringLiteral("druid jars/druid 1.2.jar"));
    QVERIFY(!jar.isEmpty());
    // No click: typing starts in the path field, Enter there is Generate.
    QVERIFY2(m_x.type(jar) && m_x.key({QStringLiteral("Return")}), qPrintable(m_x.lastError()));

    std::optional<QByteArray> privateKey;
    const bool filled = QTest::qWaitFor(
        [&] {
            privateKey = copy(CopyPrivateKey);
            return !privateKey || !privateKey->isEmpty();
        },
        RunTimeoutMs);
    QVERIFY2(privateKey, qPrintable(m_error));
    QVERIFY2(filled, "no private key after Enter in the path field");
    const std::optional<QByteArray> publicKey = copy(CopyPublicKey);
    const std::optional<QByteArray> encrypted = copy(CopyPassword);
    QVERIFY2(publicKey && encrypted, qPrintable(m_error));
    const std::optional<QByteArray> hex = decryptedHex({*privateKey, *publicKey, *encrypted});
    QVERIFY2(hex, qPrintable(m_error));
    // The sample password the field starts with.
    QCOMPARE(*hex, QByteArray("123456").toHex());

    QVERIFY2(exitWithButton(), qPrintable(m_error));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
