#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A "java" in a temporary folder of its own, put on PATH: a shell script that runs the given
// command whatever it is asked to run, so that Generate starts that command instead of the
// key tool. Unix only. PATH is put back when the object goes.
class JavaOnPath
{
public:
    enum class Place
    {
        Alone, // the folder is the whole PATH: no other program is found
        First, // the folder comes before the rest of PATH
    };

    explicit JavaOnPath(const QStringList& command)
    {
        QFile script(m_folder.filePath(QStringLiteral("java")));
        if (!m_folder.isValid() || !script.open(QIODevice::WriteOnly))
            return;
        QByteArray line = "#!/bin/sh\nexec";
        for (const QString& word : command) {
            QByteArray quoted = QFile::encodeName(word);
            quoted.replace('\'', "'\\''");
            line += " '" + quoted + '\'';
        }
        m_valid = script.write(line + '\n') > 0 && script.flush() &&
                  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~JavaOnPath() { takeOffPath(); }
    JavaOnPath(const JavaOnPath&) = delete;
    JavaOnPath& operator=(const JavaOnPath&) = delete;

    // The script is written and can be run.
    bool isValid() const { return m_valid; }

    void putOnPath(Place place)
    {
        if (!m_onPath)
            m_savedPath = qgetenv("PATH");
        m_onPath = true;
        const QByteArray folder = QFile::encodeName(m_folder.path());
        qputenv("PATH", place == Place::Alone ? folder : folder + ':' + m_savedPath);
    }
    // PATH as it was before.
    void takeOffPath()
    {
        if (m_onPath)
            qputenv("PATH", m_savedPath);
        m_onPath = false;
    }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
    bool m_onPath = false;
    QByteArray m_savedPath;
};
