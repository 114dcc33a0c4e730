#include "AccessibilityBus.h"
#include "ProgramWindows.h"
#include "XSession.h"

#include <QTest>

namespace {

constexpr int WindowTimeoutMs = 30000;
constexpr int TreeTimeoutMs = 15000;

QString describe(const QList<AccessibleNode>& nodes)
{
    QStringList lines;
    for (const AccessibleNode& node : nodes)
        lines.append(QString(node.depth * 2, QLatin1Char(' ')) + node.role + QStringLiteral(" '") +
                     node.name + QLatin1Char('\''));
    return lines.join(QLatin1Char('\n'));
}

const AccessibleNode* find(const QList<AccessibleNode>& nodes, const QString& role,
                           const QString& name)
{
    for (const AccessibleNode& node : nodes) {
        if (node.role == role && node.name == name)
            return &node;
    }
    return nullptr;
}

} // namespace

// The built program as a screen reader meets it: its accessibility tree over AT-SPI, read from
// outside on a private session bus.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void screenReaderHearsEveryControlByName();

private:
    // The tree once the program has published its window in it.
    std::optional<QList<AccessibleNode>> windowTree();

    XSession m_x;
    std::unique_ptr<AccessibilityBus> m_bus;
};

void TestAccessibility::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.lastError()));
    m_bus = std::make_unique<AccessibilityBus>(m_x);
    QVERIFY2(m_bus->start(), qPrintable(m_bus->lastError()));
}

std::optional<QList<AccessibleNode>> TestAccessibility::windowTree()
{
    std::optional<QList<AccessibleNode>> nodes;
    // Until then it may be there in part; the assertions tell what is missing.
    (void)QTest::qWaitFor(
        [&] {
            nodes = m_bus->tree();
            return nodes && find(*nodes, QStringLiteral("push button"), QStringLiteral("退出"));
        },
        TreeTimeoutMs);
    return nodes;
}

void TestAccessibility::screenReaderHearsEveryControlByName()
{
    PrivateRuntimeDir runtime;
    QVERIFY(runtime.isValid());
    StartedProgram program(m_x, QStringLiteral(KESTRUNE_BINARY), runtime.path());
    QVERIFY(program.start(m_bus->environment()));
    const QString window = m_x.waitForWindow(MainWindowName, WindowTimeoutMs, &program.process());
    QVERIFY2(!window.isEmpty(), qPrintable(m_x.lastError() + program.output()));

    std::optional<QList<AccessibleNode>> nodes = windowTree();
    QVERIFY2(nodes, qPrintable(m_bus->lastError()));
    const QString tree = describe(*nodes);

    // The window is a frame, so its title is announced.
    QVERIFY2(
        find(*nodes, QStringLiteral("frame"), QStringLiteral("Kestrune" KESTRUNE_PROJECT_VERSION)),
        qPrintable(tree));
    // Each copy button says what it copies.
    for (const char* value : {"privateKey", "publicKey", "password"})
        QVERIFY2(find(*nodes, QStringLiteral("push button"),
                      QStringLiteral("复制 ") + QLatin1String(value)),
                 qPrintable(tree));
    QVERIFY2(find(*nodes, QStringLiteral("check box"), QStringLiteral("显示密码")),
             qPrintable(tree));
    // Nothing to type in goes unnamed, the hidden version field included.
    for (const AccessibleNode& node : *nodes) {
        if (node.role.contains(QLatin1String("text")) || node.role == QLatin1String("entry"))
            QVERIFY2(
                !node.name.isEmpty(),
                qPrintable(
                    QStringLiteral("unnamed %1 at %2 in\n%3").arg(node.role, node.path, tree)));
    }

    // The switch's name follows it when it is worked from the keyboard.
    QVERIFY2(m_x.click(window, PasswordEdit) && m_x.key({QStringLiteral("ctrl+h")}),
             qPrintable(m_x.lastError()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     nodes = m_bus->tree();
                     return nodes &&
                            find(*nodes, QStringLiteral("check box"), QStringLiteral("隐藏密码"));
                 },
                 TreeTimeoutMs),
             qPrintable(nodes ? describe(*nodes) : m_bus->lastError()));

    // On the 配置 page, made when first shown: its combo boxes are heard by their captions,
    // not only by what they show, and its two copy buttons by what each copies.
    QVERIFY2(m_x.key({QStringLiteral("ctrl+Tab")}), qPrintable(m_x.lastError()));
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     nodes = m_bus->tree();
                     return nodes && find(*nodes, QStringLiteral("combo box"),
                                          QStringLiteral("配置格式"));
                 },
                 TreeTimeoutMs),
             qPrintable(nodes ? describe(*nodes) : m_bus->lastError()));
    QVERIFY2(find(*nodes, QStringLiteral("combo box"), QStringLiteral("公钥放在")),
             qPrintable(describe(*nodes)));
    QVERIFY2(find(*nodes, QStringLiteral("push button"), QStringLiteral("复制 配置内容")),
             qPrintable(describe(*nodes)));
}

QTEST_GUILESS_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
