/*
 * Shows what a planned file update would change and lets the user confirm or cancel it; the
 * writing itself is left to the caller. The constructor builds the controls and finishes with
 * showChanges, which runs again whenever another data source is picked. That method takes the edit
 * at dataSource()'s index and shows its problem, a note that nothing changes, or the text made by
 * changeText. The plan is held by reference, so it must outlive the dialog.
 */
#include "WritePreviewDialog.h"

#include "ComboAccessibility.h"
#include "DesignFont.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The changes in blocks of neighbouring lines: where, then each old line with "-" and each new
// with "+", as a unified diff shows them.
QString changeText(const QList<ConfigLineChange>& changes)
{
    QString text;
    qsizetype at = 0;
    while (at < changes.size()) {
        // A block: changes whose lines follow one another in the old or the new text.
        qsizetype end = at + 1;
        while (
            end < changes.size() &&
            ((changes[end].newLine > 0 && changes[end].newLine == changes[end - 1].newLine + 1) ||
             (changes[end].oldLine > 0 && changes[end].oldLine == changes[end - 1].oldLine + 1)))
            ++end;
        // Each block ends with a newline, so one more leaves an empty line between blocks.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        const ConfigLineChange& first = changes[at];
        text += first.oldLine > 0 ? QStringLiteral("第 %1 行\n").arg(first.oldLine)
                                  : QStringLiteral("新增（新文件第 %1 行起）\n").arg(first.newLine);
        // Two passes over the block put its old lines together before its new ones, instead of
        // alternating them.
        for (qsizetype i = at; i < end; ++i) {
            if (changes[i].oldLine > 0)
                text += QStringLiteral("- ") + changes[i].oldText + QLatin1Char('\n');
        }
        for (qsizetype i = at; i < end; ++i) {
            if (changes[i].newLine > 0)
                text += QStringLiteral("+ ") + changes[i].newText + QLatin1Char('\n');
        }
        at = end;
    }
    return text;
}

} // namespace

WritePreviewDialog::WritePreviewDialog(const ConfigFileUpdatePlan& plan, QWidget* parent)
    : QDialog(parent), m_plan(plan)
{
    setWindowTitle(QStringLiteral("写入前预览"));
    setObjectName(QStringLiteral("WritePreview"));
    auto* layout = new QVBoxLayout(this);

    auto* file =
        new QLabel(QStringLiteral("文件：") + QDir::toNativeSeparators(plan.snapshot.path), this);
    file->setObjectName(QStringLiteral("WritePreviewFile"));
    file->setWordWrap(true);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);

    // With one data source or none there is no choice to make: m_dataSource stays null and
    // dataSource() answers 0.
    if (plan.dataSources.size() > 1) {
        installComboAccessibility();
        auto* caption = new QLabel(QStringLiteral("写入哪个数据源"), this);
        m_dataSource = new QComboBox(this);
        m_dataSource->setObjectName(QStringLiteral("WritePreviewDataSource"));
        for (const ConfigDataSource& source : plan.dataSources)
            m_dataSource->addItem(
                QStringLiteral("%1（第 %2 行）").arg(source.name).arg(source.line));
        caption->setBuddy(m_dataSource);
        m_dataSource->setAccessibleName(caption->text());
        layout->addWidget(caption);
        layout->addWidget(m_dataSource);
        // Connected after the items are added: the first addItem moves the index from -1 to 0, and
        // showChanges would then run while m_changes and m_write are still null.
        connect(m_dataSource, &QComboBox::currentIndexChanged, this,
                &WritePreviewDialog::showChanges);
    }

    auto* caption = new QLabel(QStringLiteral("将要改动的行（- 原来，+ 写入后）"), this);
    m_changes = new QPlainTextEdit(this);
    m_changes->setObjectName(QStringLiteral("WritePreviewChanges"));
    m_changes->setReadOnly(true);
    m_changes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_changes->setTabChangesFocus(true);
    m_changes->setFont(fixedWidthDesignFont(DesignFontPixelSize));
    m_changes->setAccessibleName(QStringLiteral("将要改动的行"));
    caption->setBuddy(m_changes);
    layout->addWidget(caption);
    layout->addWidget(m_changes, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_write = buttons->addButton(QStringLiteral("写入"), QDialogButtonBox::AcceptRole);
    m_write->setObjectName(QStringLiteral("WritePreviewWrite"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("WritePreviewCancel"));
    // Nothing is written by a stray Enter.
    cancel->setDefault(true);
    // Accepting just closes the dialog with its result; the caller then reads dataSource() to know
    // which edit was confirmed.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(560, 360);
    // Needs m_changes and m_write, so it comes after both are made. It fills the view for the
    // first data source and sets whether 写入 can be pressed.
    showChanges();
}

int WritePreviewDialog::dataSource() const
{
    return m_dataSource ? m_dataSource->currentIndex() : 0;
}

void WritePreviewDialog::showChanges()
{
    // An index past the end of the edits falls back to a default ConfigEdit instead of reading
    // outside the list.
    const int index = dataSource();
    const ConfigEdit edit = index < m_plan.edits.size() ? m_plan.edits[index] : ConfigEdit();
    // Writing needs both a new text and at least one changed line, so a file that already holds
    // the values leaves 取消 as the usable button.
    const bool writable = !edit.text.isEmpty() && !edit.changes.isEmpty();
    if (!edit.problem.isEmpty())
        m_changes->setPlainText(edit.problem);
    else if (edit.changes.isEmpty())
        m_changes->setPlainText(QStringLiteral("文件里已经是这些值，无需写入。"));
    else
        m_changes->setPlainText(changeText(edit.changes));
    m_write->setEnabled(writable);
}
