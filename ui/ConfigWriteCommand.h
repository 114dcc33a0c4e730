#pragma once

#include "BackgroundRun.h"
#include "ConfigFileUpdate.h"

#include <QObject>

#include <memory>

class QWidget;

// 写入文件…: picks a configuration file, reads it and works out the edit off the window's
// thread, shows the preview, and on 写入 writes it beside a backup and reads it back, again
// off the window's thread. Nothing is written without the preview's 写入.
class ConfigWriteCommand : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over dialogParent.
    explicit ConfigWriteCommand(QWidget* dialogParent);

    // Asks for the file and goes on from there; the values are the page's set.
    void start(const ConfigEditValues& values);
    bool busy() const { return m_busy; }

signals:
    void busyChanged(bool busy);
    // The file's kind and where the key goes in it, for the page's choices.
    void fileKindFound(PoolTarget target, KeyPlace place);
    void statusChanged(const QString& text);
    void failed(const QString& text);

private:
    void planned(std::shared_ptr<const ConfigFileUpdatePlan> plan);
    void setBusy(bool busy);

    QWidget* m_dialogParent;
    QString m_lastFolder; // where the file dialog starts: the folder of the last file chosen
    BackgroundRun m_run{std::chrono::milliseconds::zero()};
    bool m_busy = false;
};
