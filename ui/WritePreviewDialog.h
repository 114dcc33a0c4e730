#pragma once

#include "ConfigFileUpdate.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// "写入前预览": the lines of the file that the write changes, old and new, under the file's
// name, with 写入 and 取消. With several data sources in the file the user picks the one to
// write into first. It shows only what the plan holds: the private key is never in it.
class WritePreviewDialog : public QDialog
{
    Q_OBJECT

public:
    WritePreviewDialog(const ConfigFileUpdatePlan& plan, QWidget* parent = nullptr);

    // The data source picked, an index into the plan's.
    int dataSource() const;

private:
    void showChanges();

    const ConfigFileUpdatePlan& m_plan;
    QComboBox* m_dataSource = nullptr;
    QPlainTextEdit* m_changes = nullptr;
    QPushButton* m_write = nullptr;
};
