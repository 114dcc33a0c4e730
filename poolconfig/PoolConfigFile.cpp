/*
 * Loads the settings of the file a config.file value names, as far as this machine can see it.
 * readPoolConfigFile sorts out names by their form before it touches the disk, then opens the
 * file, reads a bounded amount and passes the bytes to loadPoolConfigFile. The outcome keeps apart
 * a file that was read, one the page could not or would not look at (NotSeen), and one its reader
 * refused (Unloadable).
 */
#include "PoolConfigFile.h"

#include "ConfigFileRead.h"
#include "PropertiesXml.h"
#include "ReadLimits.h"
#include "RegularFileOpen.h"
#include "SpringPlaceholder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A value as written, in quotes.
QString quoted(const QString& value)
{
    return QStringLiteral("“") + value + QStringLiteral("”");
}

PoolConfigFile notSeen(const QString& named, const QString& why)
{
    return {named, PoolConfigFile::Outcome::NotSeen, {}, why};
}

} // namespace

PoolConfigFile readPoolConfigFile(const QString& named, const CheckStop* stop)
{
    const QLatin1String fileScheme("file://");
    // Comes first, as a placeholder such as ${X} would otherwise be reported as a relative path.
    if (holdsPlaceholder(named))
        return notSeen(
            named, QStringLiteral("config.file 是占位符%1，本页不知道它的值").arg(quoted(named)));
    if (named.startsWith(QLatin1String("http://")) || named.startsWith(QLatin1String("https://")))
        return notSeen(named,
                       QStringLiteral("config.file 是远程地址%1，本页不去下载").arg(quoted(named)));
    if (named.startsWith(QLatin1String("classpath:")))
        return notSeen(named, QStringLiteral("config.file 是类路径资源%1，本页看不到应用的类路径")
                                  .arg(quoted(named)));
    const QString path = named.startsWith(fileScheme) ? named.mid(fileScheme.size()) : named;
    if (!QDir::isAbsolutePath(path))
        return notSeen(named, QStringLiteral("config.file 是相对路径%1，它相对于应用运行时的工作"
                                             "目录，本页无从知道那是哪里")
                                  .arg(quoted(named)));
    const QString file = QStringLiteral("config.file 指向的") + quoted(path);
    // The pool would look for a class path resource of that name next; that, too, is the
    // application's, out of the page's sight.
    if (!QFileInfo::exists(path))
        return notSeen(named, QStringLiteral("本机没有 ") + file +
                                  QStringLiteral("（应用所在的机器上也许有，连接池也会到类路径里找"
                                                 "同名资源）"));
    QFile opened(path);
    QString error;
    if (!openRegularFile(opened, &error))
        return notSeen(named, file + error);
    // One byte past the limit: a file that grows while it is read is refused too.
    const QByteArray bytes = opened.read(ConfigFileLimit + 1);
    // The read stops at one byte over the limit, so a larger size cannot show; exactly
    // ConfigFileLimit bytes still pass.
    if (bytes.size() > ConfigFileLimit)
        return notSeen(named, file + QStringLiteral("超过 1 MiB，不像是配置文件，未读取"));
    // The error text is also a signal: the test below compares it with tooManySettings() to tell
    // the page's own limit from a file that cannot be loaded. Both sides must keep using that
    // function's text.
    std::optional<PropertyEntries> entries =
        loadPoolConfigFile(bytes, path.endsWith(QLatin1String(".xml")), &error, stop);
    // Past the bound on settings the pool would still load it; only the page gives up.
    if (!entries && (error == tooManySettings() || stopRequested(stop)))
        return notSeen(named, file + QStringLiteral("：") + error);
    if (!entries)
        return {
            named, PoolConfigFile::Outcome::Unloadable, {}, file + QStringLiteral("：") + error};
    return {named, PoolConfigFile::Outcome::Read, std::move(*entries), {}};
}

std::optional<PropertyEntries> loadPoolConfigFile(const QByteArray& bytes, bool xml, QString* error,
                                                  const CheckStop* stop)
{
    if (xml)
        return loadXmlProperties(bytes, error, stop);
    bool tooMany = false;
    // fromLatin1 makes one character of each byte, the ISO-8859-1 reading Properties.load gives a
    // stream. Passing &tooMany is what turns the limit on entries on.
    std::optional<PropertyEntries> entries =
        loadJavaProperties(QString::fromLatin1(bytes), &tooMany, stop);
    // Finds out which of three causes left no entries. A stop that comes just after loading sets
    // *error beside complete entries, so callers must judge success by the result, not by *error.
    if (stopRequested(stop))
        *error = checkStopped();
    else if (tooMany)
        *error = tooManySettings();
    else if (!entries)
        *error = QStringLiteral("含有格式错误的 \\uXXXX 转义，Java 无法读取");
    return entries;
}
