#pragma once

#include "CheckStop.h"
#include "ConfigEdit.h"
#include "ConfigFileWrite.h"
#include "ConfigFormat.h"
#include "KeyPlace.h"
#include "PoolConfiguration.h"

#include <QList>
#include <QString>

// Putting a verified set of values into a configuration file of the user's, in two steps: the
// plan (the file read, its format and data sources, the edit of each) for a preview, then, on
// the user's word, the write of one edit and a read back. Each step reads or writes a file and
// runs off the window's thread.

struct ConfigFileUpdatePlan
{
    QString error; // why nothing can be written, for the user; the rest is then empty
    ConfigFileSnapshot snapshot;
    ConfigFormat format = ConfigFormat::Properties;
    PoolTarget target = PoolTarget::SpringBootProperties; // the file's kind, for 配置格式
    ConfigEditValues values; // as asked, the place moved to the JVM option where the file's
                             // kind cannot take it (only Spring Boot fills placeholders)
    QList<ConfigDataSource> dataSources;
    QList<ConfigEdit> edits; // one for each data source, in the same order
};

// Reads the file for an edit and works out every edit, without writing anything.
ConfigFileUpdatePlan planConfigFileUpdate(const QString& path, const ConfigEditValues& values,
                                          const CheckStop* stop = nullptr);

struct ConfigFileUpdateOutcome
{
    bool written = false;  // the file now holds the edit
    bool verified = false; // and reads back as the pool will read it, to the password
    QString message;       // for the status bar, or the message box when not verified
    QString backupPath;
};

// Writes the edit of the data source at dataSource (ConfigFileWrite.h: refused when the file
// changed since the plan, atomic, beside a backup), then reads the file back with the 检查
// page's check: it must decrypt, with the key where the values put it, to what the values'
// cipher holds. With the separate file, whose place is on the server, the file must name it.
ConfigFileUpdateOutcome applyConfigFileUpdate(const ConfigFileUpdatePlan& plan, int dataSource);
