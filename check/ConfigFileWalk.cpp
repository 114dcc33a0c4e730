/*
 * Collects candidate configuration files with a loop over a list of pending subfolders, judging
 * entries by name and kind without opening them. Each entry is tested for being a link before it
 * is tested for being a folder, because isDir and isFile follow links. Paths stay relative to the
 * folder during the walk, and the folder as given is put in front to list a subfolder or record a
 * file.
 */
#include "ConfigFileWalk.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

bool skippedFolder(const QString& name)
{
    // The match is exact and case-sensitive, and is made on subfolders only: a folder given as
    // "build" is itself walked.
    static const QStringList skipped{QStringLiteral(".git"), QStringLiteral("target"),
                                     QStringLiteral("build"), QStringLiteral("node_modules"),
                                     QStringLiteral(".idea")};
    return skipped.contains(name);
}

bool springBootName(const QString& name)
{
    return name.startsWith(QLatin1String("application")) &&
           (name.endsWith(QLatin1String(".properties")) || name.endsWith(QLatin1String(".yml")) ||
            name.endsWith(QLatin1String(".yaml")));
}

bool otherCandidateName(const QString& name)
{
    return name.endsWith(QLatin1String(".properties")) || name.endsWith(QLatin1String(".xml"));
}

bool inside(const QString& canonical, const QString& root)
{
    if (canonical.isEmpty())
        return false; // a dangling link
    // The added slash keeps siblings out: with root /a/conf, /a/conf2/x.xml begins with the root's
    // text but not with "/a/conf/". A root of "/" already ends in one.
    return canonical == root ||
           canonical.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

bool isLink(const QFileInfo& entry)
{
    return entry.isSymLink() || entry.isJunction();
}

} // namespace

QList<WalkedFile> configFilesUnder(const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // Shown as given: "conf/" and "conf" both give "conf/application.yml".
    QString shownRoot = folder;
    // Stops at one character, so that "/" stays the root folder instead of becoming empty.
    while (shownRoot.size() > 1 &&
           (shownRoot.endsWith(QLatin1Char('/')) || shownRoot.endsWith(QDir::separator())))
        shownRoot.chop(1);
    const QString prefix =
        shownRoot.endsWith(QLatin1Char('/')) ? shownRoot : shownRoot + QLatin1Char('/');

    QList<WalkedFile> found;
    QStringList toVisit{QString()}; // paths below the folder, "" for itself
    while (!toVisit.isEmpty()) {
        const QString below = toVisit.takeLast();
        const QDir dir(below.isEmpty() ? folder : prefix + below);
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                        QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            const QString path = below.isEmpty() ? name : below + QLatin1Char('/') + name;
            if (isLink(entry)) {
                // The link's own name decides, not its target's. A link to a folder fails isFile
                // and is dropped, so a cycle of links cannot keep the walk going.
                if (entry.isFile() && inside(entry.canonicalFilePath(), root) &&
                    (springBootName(name) || otherCandidateName(name)))
                    found.append({prefix + path, springBootName(name)});
                continue;
            }
            if (entry.isDir()) {
                if (!skippedFolder(name))
                    toVisit.append(path);
            } else if (springBootName(name) || otherCandidateName(name)) {
                found.append({prefix + path, springBootName(name)});
            }
        }
    }
    // Folders are taken from the end of the list, so files are not found in path order. The
    // comparison is by character code: application-dev.yml comes before application.yml, as '-' is
    // below '.'.
    std::sort(found.begin(), found.end(),
              [](const WalkedFile& a, const WalkedFile& b) { return a.path < b.path; });
    return found;
}
