/*
 * Turns the paths asked for into one flat list of checks, dropping the files for which checkFile
 * returns nothing. Duplicates are kept: a file both named and found by a walk is checked and
 * counted twice.
 */
#include "PathsCheck.h"

#include "ConfigFileWalk.h"

#include <QDir>
#include <QFileInfo>

QList<FileCheck> checkPaths(const CheckOptions& options)
{
    const FileCheckInputs inputs{options.keyApart, options.expectedPassword};
    QList<FileCheck> checks;
    for (const QString& path : options.paths) {
        const QFileInfo info(path);
        // A path that does not exist is no folder either, so it goes on as a named file and its
        // failed read is reported.
        if (!info.isDir()) {
            if (std::optional<FileCheck> check = checkFile(path, FileOrigin::Named, inputs))
                checks.append(std::move(*check));
            continue;
        }
        if (!info.isReadable() || !info.isExecutable()) {
            // A folder that cannot be walked was not checked: as a file that cannot be read.
            FileCheck unread;
            // readable keeps its default of false, which totalsOf counts as unread, so the exit
            // status becomes 2.
            unread.path = path;
            unread.fileFindings.append({0, FindingLevel::Error, QStringLiteral("unreadable"),
                                        QStringLiteral("无法读取文件夹，没有检查其中的文件")});
            checks.append(unread);
            continue;
        }
        for (const WalkedFile& walked : configFilesUnder(path)) {
            const FileOrigin origin =
                walked.springBootFile ? FileOrigin::WalkedSpringBoot : FileOrigin::WalkedOther;
            if (std::optional<FileCheck> check = checkFile(walked.path, origin, inputs))
                checks.append(std::move(*check));
        }
    }
    return checks;
}
