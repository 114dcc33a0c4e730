#pragma once

#include "CheckReport.h"
#include "ConfigFormat.h"

#include <QList>
#include <QString>

#include <optional>

// What the check says of one file.
struct FileCheck
{
    QString path; // as given or walked
    bool readable = false;
    std::optional<ConfigFormat> format; // once read
    // The data source the check found and its report; none when the file was not read or
    // configures no pool.
    std::optional<ConfigCheckReport> dataSource;
    int passwordLine = 0; // the data source's password, 0 when unknown
    // What concerns the file as a whole: it could not be read, or it configures no pool.
    QList<ConfigFinding> fileFindings;
};

// What every file is checked with.
struct FileCheckInputs
{
    QString keyApart;
    QString expectedPassword; // empty: nothing to compare with
};

// How the file came to be checked. A file named on the command line is checked whatever it
// holds; one a folder's walk found is left out (nothing returned) when it turns out not to be
// the pool's configuration.
enum class FileOrigin
{
    Named,
    WalkedSpringBoot, // application*.properties / .yml / .yaml
    WalkedOther,      // another .properties or .xml
};

// Reads the file as the 检查 page reads it (readConfigFile: regular files of up to 1 MiB, never
// waiting on a FIFO or device), tells its format by its name and text, and checks it on a
// thread with the page's stack (CheckThreadStackSize), with the page's inputs.
std::optional<FileCheck> checkFile(const QString& path, FileOrigin origin,
                                   const FileCheckInputs& inputs);
