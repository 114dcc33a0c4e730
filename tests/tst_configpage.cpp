/*
 * Drives a ConfigPage by itself, through its public calls and its child widgets, and compares what
 * it shows with what poolConfiguration() returns for the same inputs. init() builds and shows a
 * fresh page and cleanup() destroys it, so no test sees another's values, target or key place.
 * Values enter through showValues(), the combo boxes and the path field; results are read from the
 * two text boxes, the buttons' state and the copyRequested signal. The children are found by
 * object name, so renaming one in the page breaks the tests here. Visibility and geometry mean
 * something only because init() waits until the page is on screen.
 */
#include "ConfigPage.h"
#include "KeyPlace.h"
#include "PoolConfiguration.h"

#include <QAccessible>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

// The data columns of keyPlaceChoosesBothTexts() carry these two types through QVariant, so both
// are declared as meta-types, at global scope and before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(PoolTarget)
Q_DECLARE_METATYPE(KeyPlace)

// The configuration page on its own: the hint, the text for each target and set, the copy.
class TestConfigPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a data-driven
    // one around each of its rows.
    void init();
    void cleanup();

    void hintUntilASetArrives();
    void textFollowsTargetAndSet_data();
    void textFollowsTargetAndSet();
    void clearingBringsBackTheHint();
    void unwritableSetShowsNoText();
    void copySelectsAndHandsOverTheWholeText();
    void keyboardSelectsText();
    void keyPlaceChoosesBothTexts_data();
    void keyPlaceChoosesBothTexts();
    void environmentOnlyForSpringBoot();
    void separateFilePathFollowsTyping();
    void copyApartHandsOverItsText();
    void controlsAreNamedForScreenReaders();

private:
    // Owns the page. Destroying it destroys its children, so the three pointers below dangle from
    // cleanup() until the next init() finds them again.
    std::unique_ptr<ConfigPage> m_page;
    QComboBox* m_target = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_copy = nullptr;
};

void TestConfigPage::init()
{
    m_page = std::make_unique<ConfigPage>();
    // The width matters: keyPlaceChoosesBothTexts() checks that nothing is cut off sideways at
    // this size.
    m_page->resize(474, 365);
    m_page->show();
    // A child reports isVisible() as true only when its ancestors are shown too, and its geometry
    // settles with the first layout, so the tests may not start before this.
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    m_target = m_page->findChild<QComboBox*>(QStringLiteral("ConfigTarget"));
    m_text = m_page->findChild<QPlainTextEdit*>(QStringLiteral("ConfigText"));
    m_copy = m_page->findChild<QPushButton*>(QStringLiteral("ConfigCopy"));
    // A failure in init() makes Qt Test skip the test function, which is why the tests use these
    // three pointers without checking them again.
    QVERIFY(m_target && m_text && m_copy);
}

void TestConfigPage::cleanup()
{
    m_page.reset();
}

void TestConfigPage::hintUntilASetArrives()
{
    // A null QString compares equal to an empty one, so this asks for no text, not for a null
    // string.
    QCOMPARE(m_text->toPlainText(), QString());
    QVERIFY(!m_text->placeholderText().isEmpty());
    QVERIFY(!m_copy->isEnabled());

    // Plain, read-only, fixed-width text.
    QVERIFY(m_text->isReadOnly());
    // These metrics belong to the font the widget really uses, after any fallback, not to the
    // family that was asked for.
    const QFontMetrics metrics = m_text->fontMetrics();
    // Each character is measured against 'i'. In a proportional face 'm' or 'W' would be wider and
    // fail; the rest are look-alikes and the punctuation of keys and settings.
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
    // heightForWidth() is the height the wrapped text needs at the label's present width; with
    // less, the last line would be cut off.
    QVERIFY(note->height() >= note->heightForWidth(note->width()));
    QVERIFY(note->geometry().right() <= m_text->geometry().right());
    QVERIFY(note->geometry().top() > m_text->geometry().bottom());
    // bottom() is the last row inside the rectangle, top + height - 1, so on a page 365 px high
    // the largest value that passes is 364.
    QVERIFY(note->geometry().bottom() < m_page->height());
}

void TestConfigPage::textFollowsTargetAndSet_data()
{
    // The column holds the position in poolTargets(), not the target, so that the test can also
    // check the combo box entry at the same position.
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

    // Values first, target second: here the change of target has to rewrite the text. If the row's
    // target is already current, setCurrentIndex() changes nothing and the text is the one
    // showValues() made.
    m_page->showValues(QStringLiteral("PUBLIC1"), QStringLiteral("PASSWORD1"));
    m_target->setCurrentIndex(index);
    // The key place is left as the page starts with it, and the expected text comes from the
    // poolConfiguration() overload that takes no place, so the two must agree.
    QCOMPARE(m_text->toPlainText(),
             poolConfiguration(target, QStringLiteral("PUBLIC1"), QStringLiteral("PASSWORD1")));
    QVERIFY(m_copy->isEnabled());

    // Now the target stays and both values change, so a page that kept either old value would fail
    // the comparison.
    m_page->showValues(QStringLiteral("PUBLIC2"), QStringLiteral("PASSWORD2"));
    QCOMPARE(m_text->toPlainText(),
             poolConfiguration(target, QStringLiteral("PUBLIC2"), QStringLiteral("PASSWORD2")));
}

void TestConfigPage::clearingBringsBackTheHint()
{
    // Read before any values arrive, so this is the hint the page starts with; clearValues() has
    // to bring back exactly that one.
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
    // Written out as it stands, this key would read as PUBLIC followed by a second setting,
    // config.decrypt=false. The page has to show no text instead.
    m_page->showValues(QStringLiteral("PUBLIC;config.decrypt=false"), QStringLiteral("PASSWORD"));
    QCOMPARE(m_text->toPlainText(), QString());
    // Says so, rather than asking for a set it has.
    QVERIFY(!m_text->placeholderText().isEmpty());
    QVERIFY(m_text->placeholderText() != hint);
    QVERIFY(!m_copy->isEnabled());
}

void TestConfigPage::copySelectsAndHandsOverTheWholeText()
{
    // The spy records only what is emitted after it is made, so it comes before the click. The
    // page hands the text over by signal, and the test never reads the clipboard.
    QSignalSpy copied(m_page.get(), &ConfigPage::copyRequested);
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    const QString text = m_text->toPlainText();
    QVERIFY(!text.isEmpty());

    m_copy->click();
    // Exactly one emission: a button connected twice would give 2. The next line takes the first
    // argument of that emission.
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().first().toString(), text);
    // The selection is the text as a paragraph list; as plain text it is the same.
    QCOMPARE(m_text->textCursor().selection().toPlainText(), text);
}

void TestConfigPage::keyboardSelectsText()
{
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    // Shift+End extends the selection from the cursor, at the start of new text, to the end of the
    // visual line; with wrapping it could stop short of the block's end. A read-only
    // QPlainTextEdit selects by mouse alone unless its interaction flags also allow the keyboard,
    // and then nothing would be selected here.
    QTest::keyClick(m_text, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(m_text->textCursor().selectedText(), m_text->document()->firstBlock().text());
}

void TestConfigPage::keyPlaceChoosesBothTexts_data()
{
    QTest::addColumn<PoolTarget>("target");
    QTest::addColumn<KeyPlace>("place");
    // One row for each place that keyPlaces() lists for the target rather than every pairing,
    // since some places do not go with some targets.
    for (const PoolTarget target : poolTargets()) {
        for (const KeyPlace place : keyPlaces(target))
            QTest::addRow("%s, %s", qPrintable(poolTargetName(target)),
                          qPrintable(keyPlaceName(place)))
                << target << place;
    }
}

// Each place shows its own texts, and only the controls it needs, none overlapping another,
// all within the page's width: what does not fit its height scrolls.
void TestConfigPage::keyPlaceChoosesBothTexts()
{
    QFETCH(PoolTarget, target);
    QFETCH(KeyPlace, place);
    // Holds '+', '/' and '=', the Base64 characters that are neither letters nor digits, so the
    // comparison covers them in each format.
    const QString key = QStringLiteral("MFwwDQYJKoZIhvcNAQEBBQADSwAwSAJBAK+/=");
    m_page->showValues(key, QStringLiteral("PASSWORD"));
    auto* keyPlace = m_page->findChild<QComboBox*>(QStringLiteral("ConfigKeyPlace"));
    auto* apart = m_page->findChild<QPlainTextEdit*>(QStringLiteral("ConfigApart"));
    auto* copyApart = m_page->findChild<QPushButton*>(QStringLiteral("ConfigCopyApart"));
    auto* separateFile = m_page->findChild<QLineEdit*>(QStringLiteral("ConfigSeparateFile"));
    auto* where = m_page->findChild<QLabel*>(QStringLiteral("ConfigApartLabel"));
    QVERIFY(keyPlace && apart && copyApart && separateFile && where);

    // Target before place, because changing the target can move the key place, as
    // environmentOnlyForSpringBoot() shows. The items' data are the enum values as int, hence the
    // casts for findData().
    m_target->setCurrentIndex(m_target->findData(static_cast<int>(target)));
    keyPlace->setCurrentIndex(keyPlace->findData(static_cast<int>(place)));
    // The path field has not been touched, so the page must be using the default path, and the
    // expected texts are made with the same one.
    const PoolConfigurationTexts expected =
        poolConfiguration(target, place, key, QStringLiteral("PASSWORD"),
                          QString::fromLatin1(DefaultSeparateFilePath));
    // A set that cannot be written shows an empty text; without this check two empty texts would
    // compare equal and the row would pass for nothing.
    QVERIFY(!expected.configuration.isEmpty());
    QCOMPARE(m_text->toPlainText(), expected.configuration);
    QCOMPARE(apart->toPlainText(), expected.apart);
    // True when the key stays out of the configuration. With ConfigFile there is no second text to
    // use, so its box and copy button are hidden and the button is disabled as well.
    const bool kept = place != KeyPlace::ConfigFile;
    QCOMPARE(apart->isVisible(), kept);
    QCOMPARE(copyApart->isVisible(), kept);
    QCOMPARE(copyApart->isEnabled(), kept);
    QCOMPARE(separateFile->isVisible(), place == KeyPlace::SeparateFile);
    if (kept)
        QVERIFY2(where->text().contains(expected.apartWhere), qPrintable(where->text()));

    auto* group = m_page->findChild<QWidget*>(QStringLiteral("ConfigGroupBox"));
    QList<QWidget*> shown;
    // Direct children only: a nested widget, such as a text box's viewport, has its geometry
    // relative to its own parent and cannot be compared with these.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible())
            shown.append(child);
    }
    // The inner loop starts at i + 1, so each pair is tested once and no widget against itself:
    // five shown widgets give ten pairs. Rectangles that touch without sharing a pixel do not
    // intersect.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QVERIFY2(group->rect().contains(shown[i]->geometry()), qPrintable(shown[i]->objectName()));
        for (qsizetype j = i + 1; j < shown.size(); ++j)
            QVERIFY2(
                !shown[i]->geometry().intersects(shown[j]->geometry()),
                qPrintable(shown[i]->objectName() + QLatin1Char(' ') + shown[j]->objectName()));
    }
    auto* scroll = m_page->findChild<QScrollArea*>();
    QVERIFY(scroll);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
}

void TestConfigPage::environmentOnlyForSpringBoot()
{
    auto* keyPlace = m_page->findChild<QComboBox*>(QStringLiteral("ConfigKeyPlace"));
    const int environment = keyPlace->findData(static_cast<int>(KeyPlace::EnvironmentVariable));
    // A QComboBox keeps its items in a QStandardItemModel unless given another model. The cast is
    // unchecked, so it holds only while the page keeps that default; the model is needed to ask
    // whether a single item is enabled.
    auto* model = static_cast<QStandardItemModel*>(keyPlace->model());
    // YAML comes first because the environment variable can be chosen there; only then does the
    // switch to Tomcat have a choice to move away from.
    m_target->setCurrentIndex(m_target->findData(static_cast<int>(PoolTarget::SpringBootYaml)));
    keyPlace->setCurrentIndex(environment);
    QVERIFY(model->item(environment)->isEnabled());

    // Moved to the JVM option, which still keeps the key out of the file.
    m_target->setCurrentIndex(m_target->findData(static_cast<int>(PoolTarget::TomcatJndiResource)));
    QVERIFY(!model->item(environment)->isEnabled());
    QCOMPARE(keyPlace->currentData().toInt(), static_cast<int>(KeyPlace::JvmOption));
    // Not to be chosen from the keyboard either.
    keyPlace->setFocus();
    // Up and Down on a closed combo box pass over disabled items. Two presses end on ConfigFile
    // and one Down leads back to JvmOption, so neither direction stops on the environment
    // variable.
    QTest::keyClick(keyPlace, Qt::Key_Up);
    QTest::keyClick(keyPlace, Qt::Key_Up);
    QCOMPARE(keyPlace->currentData().toInt(), static_cast<int>(KeyPlace::ConfigFile));
    QTest::keyClick(keyPlace, Qt::Key_Down);
    QCOMPARE(keyPlace->currentData().toInt(), static_cast<int>(KeyPlace::JvmOption));
}

void TestConfigPage::separateFilePathFollowsTyping()
{
    auto* keyPlace = m_page->findChild<QComboBox*>(QStringLiteral("ConfigKeyPlace"));
    auto* separateFile = m_page->findChild<QLineEdit*>(QStringLiteral("ConfigSeparateFile"));
    auto* copyApart = m_page->findChild<QPushButton*>(QStringLiteral("ConfigCopyApart"));
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    keyPlace->setCurrentIndex(keyPlace->findData(static_cast<int>(KeyPlace::SeparateFile)));
    QCOMPARE(separateFile->text(), QString::fromLatin1(DefaultSeparateFilePath));

    // keyClicks() inserts at the cursor, so the default path has to be cleared first or the typed
    // one would be added to it.
    separateFile->clear();
    QTest::keyClicks(separateFile, QStringLiteral("conf/druid.properties"));
    // A relative path empties the text and disables both copy buttons, since the configuration and
    // the separate file belong together.
    QCOMPARE(m_text->toPlainText(), QString());
    QVERIFY(m_text->placeholderText().contains(QStringLiteral("绝对路径")));
    QVERIFY(!m_copy->isEnabled());
    QVERIFY(!copyApart->isEnabled());

    separateFile->clear();
    QTest::keyClicks(separateFile, QStringLiteral("/srv/app/druid.properties"));
    QVERIFY2(m_text->toPlainText().contains(
                 QStringLiteral("config.file=file\\:///srv/app/druid.properties")) ||
                 m_text->toPlainText().contains(
                     QStringLiteral("config.file=file:///srv/app/druid.properties")),
             qPrintable(m_text->toPlainText()));
    QVERIFY(m_copy->isEnabled());
    QVERIFY(copyApart->isEnabled());
}

void TestConfigPage::copyApartHandsOverItsText()
{
    QSignalSpy copied(m_page.get(), &ConfigPage::copyRequested);
    auto* keyPlace = m_page->findChild<QComboBox*>(QStringLiteral("ConfigKeyPlace"));
    auto* apart = m_page->findChild<QPlainTextEdit*>(QStringLiteral("ConfigApart"));
    auto* copyApart = m_page->findChild<QPushButton*>(QStringLiteral("ConfigCopyApart"));
    m_page->showValues(QStringLiteral("PUBLIC"), QStringLiteral("PASSWORD"));
    // With the key as a JVM option there is a second text to copy; with ConfigFile its button
    // would be hidden.
    keyPlace->setCurrentIndex(keyPlace->findData(static_cast<int>(KeyPlace::JvmOption)));
    QVERIFY(!apart->toPlainText().isEmpty());
    copyApart->click();
    // One emission carrying the second text: the main copy button must not fire along with it.
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().first().toString(), apart->toPlainText());
    QCOMPARE(apart->textCursor().selection().toPlainText(), apart->toPlainText());
}

// What a screen reader says for each control: its caption, not only its current value.
void TestConfigPage::controlsAreNamedForScreenReaders()
{
    const QList<std::pair<const char*, QString>> names{
        {"ConfigTarget", QStringLiteral("配置格式")},
        {"ConfigKeyPlace", QStringLiteral("公钥放在")},
        {"ConfigText", QStringLiteral("配置内容")},
        {"ConfigApart", QStringLiteral("另放的内容")},
        {"ConfigCopy", QStringLiteral("复制 配置内容")},
        {"ConfigCopyApart", QStringLiteral("复制 另放的内容")},
    };
    for (const auto& [objectName, name] : names) {
        auto* widget = m_page->findChild<QWidget*>(QLatin1String(objectName));
        QVERIFY2(widget, objectName);
        // Qt's accessibility cache owns the interface, so it is not deleted here.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
}

// Widgets need a QApplication, which this main creates. The moc file is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestConfigPage)
#include "tst_configpage.moc"
