#pragma once

#include <QList>
#include <QString>

// One setting as a configuration file gives it: the full key (nested names joined with '.'),
// the value, and whether the value reaches the pool as text. A YAML value written as a bare
// true, 1 or null becomes a Boolean, number or null instead, which the pool's
// Properties.getProperty does not see. The line is where the setting is written (1-based; 0
// when unknown), for findings that point at it.
struct SettingEntry
{
    QString key;
    QString value;
    bool isText = true;
    int line = 0;
};

using SettingEntries = QList<SettingEntry>;
