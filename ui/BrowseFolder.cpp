/*
 * Turns the typed path, or the home folder when nothing is typed, into a directory checked on disk
 * at each call.
 */
#include "BrowseFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Where Maven keeps the Druid jars it has fetched.
constexpr char MavenDruidFolder[] = ".m2/repository/com/alibaba/druid";

} // namespace

QString browseStartFolder(const QString& typedPath, const QString& homeFolder)
{
    const QString path = QDir::fromNativeSeparators(typedPath.trimmed());
    if (!path.isEmpty()) {
        const QFileInfo typed(path);
        // Anything but a directory gives its parent: /a/b.jar gives /a, and if /a is missing the
        // answer is empty, not the Maven folder.
        const QString folder = typed.isDir() ? typed.absoluteFilePath() : typed.absolutePath();
        return QFileInfo(folder).isDir() ? folder : QString();
    }
    const QString maven = QDir(homeFolder).filePath(QString::fromLatin1(MavenDruidFolder));
    return QFileInfo(maven).isDir() ? maven : QString();
}
