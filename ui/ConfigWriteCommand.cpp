/*
 * Runs in two background steps with a modal preview between them: start() plans the update of the
 * chosen file, planned() shows that plan and, once it is accepted, starts the write. Each step
 * hands back a closure that reports its result through signals. The busy flag spans the whole path
 * from the chosen file to the outcome, so each way out after that has to clear it.
 */
#include "ConfigWriteCommand.h"

#include "WritePreviewDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

ConfigWriteCommand::ConfigWriteCommand(QWidget* dialogParent)
    : QObject(dialogParent), m_dialogParent(dialogParent)
{
}

void ConfigWriteCommand::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void ConfigWriteCommand::start(const ConfigEditValues& values)
{
    if (m_busy)
        return;
    const QString path = QFileDialog::getOpenFileName(
        m_dialogParent, QStringLiteral("选择要写入的配置文件"), m_lastFolder,
        QStringLiteral("配置文件 (application*.properties application*.yml application*.yaml "
                       "*.properties *.yml *.yaml *.xml);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    m_lastFolder = QFileInfo(path).absolutePath();
    setBusy(true);
    emit statusChanged(QStringLiteral("正在读取 ") + QFileInfo(path).fileName() +
                       QStringLiteral("…"));
    m_run.start([this, path, values](const CheckStop& stop) -> BackgroundRun::Delivery {
        // Shared, since the plan passes from this closure to planned() and on into the write,
        // which may still run after both have returned.
        auto plan =
            std::make_shared<const ConfigFileUpdatePlan>(planConfigFileUpdate(path, values, &stop));
        return [this, plan] { planned(plan); };
    });
}

void ConfigWriteCommand::planned(std::shared_ptr<const ConfigFileUpdatePlan> plan)
{
    if (!plan->error.isEmpty()) {
        setBusy(false);
        emit statusChanged({});
        emit failed(plan->error);
        return;
    }
    emit fileKindFound(plan->target, plan->values.place);
    emit statusChanged({});
    WritePreviewDialog preview(*plan, m_dialogParent);
    // exec() runs a nested event loop; busy stays set through it, so a second start() returns at
    // once.
    if (preview.exec() != QDialog::Accepted) {
        setBusy(false);
        emit statusChanged(QStringLiteral("未写入"));
        return;
    }
    const int dataSource = preview.dataSource();
    emit statusChanged(QStringLiteral("正在写入…"));
    m_run.start([this, plan, dataSource](const CheckStop&) -> BackgroundRun::Delivery {
        // A write is not stopped half way: it is atomic, and short.
        const ConfigFileUpdateOutcome outcome = applyConfigFileUpdate(*plan, dataSource);
        return [this, outcome] {
            // Cleared before the outcome is announced, so a slot may call start() again.
            setBusy(false);
            if (outcome.verified) {
                emit statusChanged(outcome.message);
            } else {
                emit statusChanged({});
                emit failed(outcome.message);
            }
        };
    });
}
