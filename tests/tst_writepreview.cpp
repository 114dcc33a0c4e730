/*
 * Builds update plans by hand, opens the preview dialog on them and reads its widgets back, so no
 * configuration file is read or written. Two helpers make the plan: one fills a single edit, the
 * other joins the data sources and their edits. The tests then find the dialog's widgets by object
 * name, which makes those names part of the contract: rename one and the lookup returns null. The
 * dialog is never shown or run modally; state is checked right after construction, a click or a
 * change of selection.
 */
#include "WritePreviewDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// An edit gets new text only when the problem is empty, so a refused edit carries its reason and
// no text to write.
ConfigEdit edit(const QList<ConfigLineChange>& changes, const QString& problem = {})
{
    ConfigEdit made;
    made.changes = changes;
    made.problem = problem;
    if (problem.isEmpty())
        made.text = QStringLiteral("the new text\n");
    return made;
}

// Sources and edits pair up by index: the edit at position 1 belongs to the source at position 1,
// so both lists need the same order and length.
ConfigFileUpdatePlan planOf(const QList<ConfigDataSource>& sources, const QList<ConfigEdit>& edits)
{
    ConfigFileUpdatePlan plan;
    plan.snapshot.ok = true;
    plan.snapshot.path = QStringLiteral("/srv/app/config/application.yml");
    plan.format = ConfigFormat::Yaml;
    plan.target = PoolTarget::SpringBootYaml;
    plan.dataSources = sources;
    plan.edits = edits;
    return plan;
}

} // namespace

// The preview before a write: what it shows of the plan, and when it lets the write go ahead.
class TestWritePreview : public QObject
{
    Q_OBJECT

private slots:
    void showsTheChangedLinesUnderTheFileName();
    void severalDataSourcesArePicked();
    void nothingToWriteIsSaidAndNotOffered();
    void linesAddedTogetherShowAsOneBlock();
};

void TestWritePreview::showsTheChangedLinesUnderTheFileName()
{
    const ConfigFileUpdatePlan plan =
        planOf({{QStringLiteral("spring.datasource.druid"), 3}},
               {edit({{5, 5, QStringLiteral("      password: root"),
                       QStringLiteral("      password: \"CIPHER\"")},
                      {0, 9, QString(), QStringLiteral("      connection-properties: \"…\"")}})});
    WritePreviewDialog preview(plan);
    QCOMPARE(preview.windowTitle(), QStringLiteral("写入前预览"));
    auto* file = preview.findChild<QLabel*>(QStringLiteral("WritePreviewFile"));
    QVERIFY(file && file->text().contains(QStringLiteral("application.yml")));
    // With a single data source there is nothing to choose, so the selector must not exist at all.
    QVERIFY(!preview.findChild<QComboBox*>(QStringLiteral("WritePreviewDataSource")));

    const QString shown =
        preview.findChild<QPlainTextEdit*>(QStringLiteral("WritePreviewChanges"))->toPlainText();
    // The marker and one blank go before the untouched line, so six blanks of indent show as seven
    // after the minus or plus.
    QVERIFY2(shown.contains(QStringLiteral("第 5 行\n-       password: root\n+       password: "
                                           "\"CIPHER\"")),
             qPrintable(shown));
    // An added line has no old side.
    QVERIFY2(
        shown.contains(QStringLiteral("新增（新文件第 9 行起）\n+       connection-properties")),
        qPrintable(shown));

    auto* write = preview.findChild<QPushButton*>(QStringLiteral("WritePreviewWrite"));
    auto* cancel = preview.findChild<QPushButton*>(QStringLiteral("WritePreviewCancel"));
    QVERIFY(write && cancel);
    QCOMPARE(write->text(), QStringLiteral("写入"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QVERIFY(write->isEnabled());
    // Enter alone does not write.
    QVERIFY(cancel->isDefault());
    QVERIFY(!write->isDefault());
    write->click();
    // A fresh dialog's result is Rejected, so Accepted can only come from the click, which a
    // disabled button would have ignored.
    QCOMPARE(preview.result(), int(QDialog::Accepted));
}

void TestWritePreview::severalDataSourcesArePicked()
{
    const ConfigFileUpdatePlan plan =
        planOf({{QStringLiteral("spring.datasource.dynamic.datasource.master"), 4},
                {QStringLiteral("spring.datasource.dynamic.datasource.slave"), 11}},
               {edit({{6, 6, QStringLiteral("master old"), QStringLiteral("master new")}}),
                edit({}, QStringLiteral("这个数据源读不懂"))});
    WritePreviewDialog preview(plan);
    auto* source = preview.findChild<QComboBox*>(QStringLiteral("WritePreviewDataSource"));
    auto* changes = preview.findChild<QPlainTextEdit*>(QStringLiteral("WritePreviewChanges"));
    auto* write = preview.findChild<QPushButton*>(QStringLiteral("WritePreviewWrite"));
    QVERIFY(source && changes && write);
    QCOMPARE(source->count(), 2);
    QVERIFY(source->itemText(1).contains(QStringLiteral("slave")));
    QVERIFY(source->itemText(1).contains(QStringLiteral("11")));
    QCOMPARE(source->accessibleName(), QStringLiteral("写入哪个数据源"));
    QCOMPARE(preview.dataSource(), 0);
    QVERIFY(changes->toPlainText().contains(QStringLiteral("+ master new")));
    QVERIFY(write->isEnabled());

    // The selection signal runs its slots before this call returns, so the checks below need no
    // waiting.
    source->setCurrentIndex(1);
    QCOMPARE(preview.dataSource(), 1);
    // Compared whole, so changes left over from the first source would fail here.
    QCOMPARE(changes->toPlainText(), QStringLiteral("这个数据源读不懂"));
    QVERIFY(!write->isEnabled());
}

void TestWritePreview::nothingToWriteIsSaidAndNotOffered()
{
    // This edit has new text but no changes and no problem: having text is not enough to enable
    // writing.
    const ConfigFileUpdatePlan plan =
        planOf({{QStringLiteral("spring.datasource.druid"), 1}}, {edit({})});
    WritePreviewDialog preview(plan);
    auto* write = preview.findChild<QPushButton*>(QStringLiteral("WritePreviewWrite"));
    QVERIFY(!write->isEnabled());
    QVERIFY(preview.findChild<QPlainTextEdit*>(QStringLiteral("WritePreviewChanges"))
                ->toPlainText()
                .contains(QStringLiteral("无需写入")));
}

void TestWritePreview::linesAddedTogetherShowAsOneBlock()
{
    const ConfigFileUpdatePlan plan =
        planOf({{QStringLiteral("spring.datasource.druid"), 1}},
               {edit({{0, 11, QString(), QStringLiteral("      filter:")},
                      {0, 12, QString(), QStringLiteral("        config:")},
                      {0, 13, QString(), QStringLiteral("          enabled: true")}})});
    WritePreviewDialog preview(plan);
    QCOMPARE(
        preview.findChild<QPlainTextEdit*>(QStringLiteral("WritePreviewChanges"))->toPlainText(),
        QStringLiteral("新增（新文件第 11 行起）\n+       filter:\n+         config:\n"
                       "+           enabled: true\n"));
}

QTEST_MAIN(TestWritePreview)
#include "tst_writepreview.moc"
