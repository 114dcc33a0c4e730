#include "ConfigPage.h"
#include "PoolConfiguration.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

// The configuration page on its own: the hint, the text for each target and set, the copy.
class TestConfigPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void hintUntilASetArrives();
    void textFollowsTargetAndSet_data();
    void textFollowsTargetAndSet();
    void clearingBringsBackTheHint();
    void unwritableSetShowsNoText();
    void copySelectsAndHandsOverTheWholeText();
    void keyboardSelectsText();

private:
    std::unique_ptr<ConfigPage> m_page;
    QComboBox* m_target = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_copy = nullptr;
};

void TestConfigPage::init()
{
    m_page = std::make_unique<ConfigPage>();
    m_page->resize(474, 365);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_target = m_page->findChild<QComboBox*>(QStringLiteral("ConfigTarget"));
    m_text = m_page->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"));
    m_copy = m_page->findChild<QPushButton*>(QStringLiteral("ConfigCopy"));
    QVERIFY(m_target && m_text && m_copy);
}

void TestConfigPage::cleanup()
{
    m_page.reset();
}

void TestConfigPage::hintUntilASetArrives()
{
    QCOMPARE(m_text->toPlainText(), QString());
    QVERIFY(!m_text->placeholderText().isEmpty());
    QVERIFY(!m_copy->isEnabled());

    // Plain, read-only, fixed-width text.
    QVERIFY(m_text->isReadOnly());
    const QFontMetrics metrics = m_text->fontMetrics();
    for (const QChar c : QStringLiteral("lI1O0mW+/=;\""))
        QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('i')));

    // The note about the private key, the settings to add and where the rest is said: on
    // show, wrapped within the page and tall enough for all its lines.
    auto* note = m_page->findChild<QLabel*>(QStringLiteral("ConfigNote"));
    QVERIFY(note);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(QStringLiteral("私钥")));
    QVERIFY(note->text().contains(QStringLiteral("driverClassName")));
    QVERIFY(note->text().contains(QStringLiteral("注释")));
    QVERIFY(note->wordWrap());
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    QVERIFY(note->geometry().right() <= m_text->geometry().right());
    QVERIFY(note->geometry().top() > m_text->geometry().bottom());
    QVERIFY(note->geometry().bottom() < m_page->height());
}

void TestConfigPage::textFollowsTargetAndSet_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(poolTargets().size()); ++i)
        QTest::addRow("%s", qPrintable(poolTargetName(poolTargets().at(i)))) << i;
}

void TestConfigPage::textFollowsTargetAndSet()
{
    QFETCH(int, index);
    // Every target is offered, by its name, in order.
    QCOMPARE(m_target->count(), int(poolTargets().size()));
    const PoolTarget target = poolTargets().at(index);
    QCOMPARE(m_target->itemText(index), poolTargetName(target));

    m_page->showValues(QStringLiteral("PUBLIC1"), QStringLiteral("PASSWORD1"));
    m_target->setCurrentIndex(index);
    QCOMPARE(m_text->toPlainText(),
             poolConfiguration(target, QStringLiteral("PUBLIC1"), QStringLiteral("PASSWORD1")));
    QVERIFY(m_copy->isEnabled());

    m_page->showValues(QStringLiteral("PUBLIC2"), QStringLiteral("PASSWORD2"));
    QCOMPARE(m_text->toPlainText(),
             poolConfiguration(target, QStringLiteral("PUBLIC2"), QStringLiteral("PASSWORD2")));
}

void TestConfigPage::clearingBringsBackTheHint()
{
    const QString hint = m_text->placeholderText();
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    m_page->clearValues();
    QCOMPARE(m_text->toPlainText(), QString());
    QCOMPARE(m_text->placeholderText(), hint);
    QVERIFY(!m_copy->isEnabled());

    // Another target does not bring the old set back.
    m_target->setCurrentIndex(1);
    QCOMPARE(m_text->toPlainText(), QString());
}

void TestConfigPage::unwritableSetShowsNoText()
{
    const QString hint = m_text->placeholderText();
    m_page->showValues(QStringLiteral("PUBLIC;config.decrypt=false"), QStringLiteral("PASSWORD"));
    QCOMPARE(m_text->toPlainText(), QString());
    // Says so, rather than asking for a set it has.
    QVERIFY(!m_text->placeholderText().isEmpty());
    QVERIFY(m_text->placeholderText() != hint);
    QVERIFY(!m_copy->isEnabled());
}

void TestConfigPage::copySelectsAndHandsOverTheWholeText()
{
    QSignalSpy copied(m_page.get(), &ConfigPage::copyRequested);
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    const QString text = m_text->toPlainText();
    QVERIFY(!text.isEmpty());

    m_copy->click();
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().first().toString(), text);
    // The selection is the text as a paragraph list; as plain text it is the same.
    QCOMPARE(m_text->textCursor().selection().toPlainText(), text);
}

void TestConfigPage::keyboardSelectsText()
{
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    QTest::keyClick(m_text, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(m_text->textCursor().selectedText(), m_text->document()->firstBlock().text());
}

QTEST_MAIN(TestConfigPage)
#include "tst_configpage.moc"
