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

// Each change as a short block: where, then the old line with "-" and the new with "+".
QString changeText(const QList<ConfigLineChange>& changes)
{
    QString text;
    for (const ConfigLineChange& change : changes) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (change.oldLine > 0)
            text += QStringLiteral("第 %1 行\n").arg(change.oldLine);
        else
            text += QStringLiteral("新增（新文件第 %1 行）\n").arg(change.newLine);
        if (change.oldLine > 0)
            text += QStringLiteral("- ") + change.oldText + QLatin1Char('\n');
        if (change.newLine > 0)
            text += QStringLiteral("+ ") + change.newText + QLatin1Char('\n');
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
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    resize(560, 360);
    showChanges();
}

int WritePreviewDialog::dataSource() const
{
    return m_dataSource ? m_dataSource->currentIndex() : 0;
}

void WritePreviewDialog::showChanges()
{
    const int index = dataSource();
    const ConfigEdit edit = index < m_plan.edits.size() ? m_plan.edits[index] : ConfigEdit();
    const bool writable = !edit.text.isEmpty() && !edit.changes.isEmpty();
    if (!edit.problem.isEmpty())
        m_changes->setPlainText(edit.problem);
    else if (edit.changes.isEmpty())
        m_changes->setPlainText(QStringLiteral("文件里已经是这些值，无需写入。"));
    else
        m_changes->setPlainText(changeText(edit.changes));
    m_write->setEnabled(writable);
}
