#pragma once

// A configuration file read by the Java parsers the pool's users read it with
// (java.util.Properties, SnakeYAML as Spring Boot runs it), through the test tool
// tests/double/ConfigFileCheck.java. Needs CONFIG_FILE_CHECK_JAR and SNAKEYAML_JAR.

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QString>

struct JavaSetting
{
    QString value;
    QString type; // the parser's Java type: String, Boolean, Integer, ...; null for a null
};

struct JavaConfigRead
{
    bool read = false;
    QString complaint; // the parser's refusal when it did not read the file
    QMap<QString, JavaSetting> settings;
};

// format: "properties", "yaml" or "xml-properties" (Properties.loadFromXML); fileBytes: the
// file as it is on disk.
inline JavaConfigRead readConfigWithJava(const char* format, const QByteArray& fileBytes)
{
    QProcess java;
    java.start(QStringLiteral("java"),
               {QStringLiteral("-cp"),
                QStringLiteral(CONFIG_FILE_CHECK_JAR) + QDir::listSeparator() +
                    QStringLiteral(SNAKEYAML_JAR),
                QStringLiteral("ConfigFileCheck"), QString::fromLatin1(format)});
    java.write(fileBytes);
    java.closeWriteChannel();
    JavaConfigRead result;
    if (!java.waitForFinished(30000) || java.exitStatus() != QProcess::NormalExit ||
        java.exitCode() != 0) {
        result.complaint = QString::fromUtf8(java.readAllStandardError());
        return result;
    }
    result.read = true;
    for (const QByteArray& line : java.readAllStandardOutput().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        result.settings.insert(QString::fromUtf8(QByteArray::fromHex(fields.value(0))),
                               {QString::fromUtf8(QByteArray::fromHex(fields.value(1))),
                                QString::fromLatin1(fields.value(2))});
    }
    return result;
}
