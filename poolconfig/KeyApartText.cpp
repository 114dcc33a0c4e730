/*
 * Writes the text a user copies when the public key is kept out of the configuration: shell lines,
 * java options or a whole properties file. keyApartText picks the writer by place and fills either
 * text and where, or problem. Each writer relies on a check made before it runs: isBase64Text for
 * the two kinds of command lines, configFileValue for the separate file's path. No function here
 * touches the disk or checks that the path exists.
 */
#include "KeyApartText.h"

#include "JavaProperties.h"
#include "XmlEscape.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// True for one or more Base64 characters followed by any number of '='. Length and padding are not
// checked, so "abc" passes; what counts is that no quote, blank, '$', '%' or line break gets
// through. An empty key fails, as the pattern needs one character.
bool isBase64Text(const QString& value)
{
    // \z matches only at the very end. '$' would also match before a final line feed and let a key
    // with a line break into the command lines.
    static const QRegularExpression base64(QStringLiteral("\\A[A-Za-z0-9+/]+=*\\z"));
    return base64.match(value).hasMatch();
}

QString environmentLines(const QString& key)
{
    const QString name = QString::fromLatin1(PublicKeyVariable);
    // The key stands in single quotes, bare and in double quotes here, with no escaping for any of
    // them. That holds only because keyApartText has let isBase64Text pass the key first; a wider
    // character set would need escaping per syntax.
    return QStringLiteral(
               "# Linux / macOS: in the script that starts the application\n"
               "export %1='%2'\n"
               "# systemd: in the service's [Service] section (systemctl edit <service>)\n"
               "Environment=%1=%2\n"
               "rem Windows: as the account the application runs under "
               "(setx /M: every account)\n"
               "setx %1 \"%2\"\n")
        .arg(name, key);
}

QString jvmOptionLines(const QString& key)
{
    const QString option = QStringLiteral("-Ddruid.config.decrypt.key=") + key;
    // Only %1 is a place marker for arg(); the percent signs around CATALINA_OPTS are followed by
    // a letter and stay as they are, for cmd to expand.
    return QStringLiteral("# Started by hand or by a script: before -jar\n"
                          "java %1 -jar app.jar\n"
                          "# Or in the JAVA_OPTS the start script passes to java\n"
                          "export JAVA_OPTS=\"$JAVA_OPTS %1\"\n"
                          "# Tomcat: bin/setenv.sh\n"
                          "CATALINA_OPTS=\"$CATALINA_OPTS %1\"\n"
                          "rem Tomcat on Windows: bin\\setenv.bat\n"
                          "set \"CATALINA_OPTS=%CATALINA_OPTS% %1\"\n")
        .arg(option);
}

bool isAbsolutePath(const QString& path)
{
    // '/' on Unix; a drive (C:\ or C:/) or a share (\\server\share) on Windows.
    static const QRegularExpression absolute(QStringLiteral("\\A(/|[A-Za-z]:[\\\\/]|\\\\\\\\)"));
    // Both systems' forms are accepted wherever this runs, since the path is the server's. "C:x"
    // does not match: without a slash after the colon it is relative to the drive's current
    // directory.
    return absolute.match(path).hasMatch();
}

// The comment that heads the separate file, with the lines that make it the service's alone.
QStringList separateFileComment(const QString& path)
{
    return {QStringLiteral("The password and the public key that decrypts it, read by the pool's "
                           "config filter through config.file."),
            QStringLiteral("Keep this file out of the repository, readable only by the account "
                           "the application runs under:"),
            QStringLiteral("  Linux / macOS: chown <account> %1 && chmod 600 %1").arg(path),
            QStringLiteral("  Windows: icacls \"%1\" /inheritance:r /grant:r \"<account>:R\"")
                .arg(path)};
}

// Builds the separate file's content in the format its name calls for. The test for ".xml" is
// case-sensitive, as in readPoolConfigFile, so a path ending in ".XML" gets key=value lines. Only
// the XML form can fail, when xmlEscaped gives nothing for a value.
std::optional<QString> separateFileText(const QString& path, const QString& key,
                                        const QString& password)
{
    // The key is not held to Base64 for this place, so both formats below must escape the values
    // they write. The names are fixed and need no escaping.
    const QList<std::pair<QString, QString>> settings{
        {QStringLiteral("config.decrypt"), QStringLiteral("true")},
        {QStringLiteral("config.decrypt.key"), key},
        {QStringLiteral("password"), password}};
    // The pool reads a file whose name ends in .xml with Properties.loadFromXML.
    if (path.endsWith(QLatin1String(".xml"))) {
        QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE properties SYSTEM \"http://java.sun.com/dtd/properties.dtd\">\n<!--\n");
        for (const QString& line : separateFileComment(path))
            text += QStringLiteral("  ") +
                    QString(line).replace(QLatin1String("--"), QLatin1String("- -")) +
                    QLatin1Char('\n');
        text += QStringLiteral("-->\n<properties>\n");
        for (const auto& [name, value] : settings) {
            const std::optional<QString> escaped = xmlEscaped(value);
            if (!escaped)
                return std::nullopt;
            // Both strings go to one arg() call: with two chained calls, a "%2" inside the first
            // would be replaced by the second.
            text += QStringLiteral("  <entry key=\"%1\">%2</entry>\n").arg(name, *escaped);
        }
        return text + QStringLiteral("</properties>\n");
    }
    // The path goes into the "# " lines unescaped. A line break in it would start a line read as a
    // setting, which configFileValue rules out by refusing control characters before this runs.
    QString text;
    for (const QString& line : separateFileComment(path))
        text += QStringLiteral("# ") + line + QLatin1Char('\n');
    for (const auto& [name, value] : settings)
        text += name + QLatin1Char('=') + javaPropertiesValue(value) + QLatin1Char('\n');
    return text;
}

} // namespace

std::optional<QString> configFileValue(const QString& separateFile, QString* problem)
{
    if (separateFile.isEmpty()) {
        *problem = QStringLiteral("请填写单独文件在服务器上的路径。");
        return std::nullopt;
    }
    if (!isAbsolutePath(separateFile)) {
        *problem = QStringLiteral("请填写绝对路径：相对路径会从应用启动时所在的目录算起。");
        return std::nullopt;
    }
    for (const QChar c : separateFile) {
        if (c == u';' || c.category() == QChar::Other_Control) {
            *problem =
                QStringLiteral("路径里不能有分号或控制字符：连接池会在分号处把连接属性断开。");
            return std::nullopt;
        }
    }
    return QStringLiteral("file://") + separateFile;
}

KeyApartText keyApartText(KeyPlace place, const QString& publicKey,
                          const QString& encryptedPassword, const QString& separateFile)
{
    // Starts with all three strings empty, which is already the answer for ConfigFile.
    KeyApartText apart;
    switch (place) {
    case KeyPlace::ConfigFile:
        return apart;
    case KeyPlace::EnvironmentVariable:
    case KeyPlace::JvmOption:
        if (!isBase64Text(publicKey)) {
            apart.problem = QStringLiteral("这把公钥不是 Base64 文本，无法安全地写进命令行。");
            return apart;
        }
        if (place == KeyPlace::EnvironmentVariable) {
            apart.text = environmentLines(publicKey);
            apart.where = QStringLiteral("设为运行应用的环境变量（按系统任选一行）");
        } else {
            apart.text = jvmOptionLines(publicKey);
            apart.where = QStringLiteral("加到启动应用的 java 参数里（按启动方式任选一行）");
        }
        return apart;
    case KeyPlace::SeparateFile:
        break;
    }
    // Called for its check alone: the value is dropped, and the reason for a refusal lands in
    // apart.problem.
    if (!configFileValue(separateFile, &apart.problem))
        return apart;
    if (const std::optional<QString> text =
            separateFileText(separateFile, publicKey, encryptedPassword)) {
        apart.text = *text;
        apart.where = QStringLiteral("存为服务器上的这个文件，只让运行应用的账户可读");
        // Java opens a file by a name in its locale's charset: under LANG=C (many containers
        // and services) it cannot open one with other characters.
        const bool ascii = std::all_of(separateFile.cbegin(), separateFile.cend(),
                                       [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii)
            apart.where += QStringLiteral("；路径里有非 ASCII 字符，服务器上的 Java 须在 UTF-8 "
                                          "区域设置下运行（如 LANG=C.UTF-8）才打得开");
    } else {
        apart.problem = QStringLiteral("这组值无法写成 XML 属性文件。");
    }
    return apart;
}
