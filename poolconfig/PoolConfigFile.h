#pragma once

#include "CheckStop.h"
#include "JavaProperties.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The file config.file names (among the connection properties, or -Ddruid.config.file), read
// as the pool's ConfigFilter.loadConfig reads it, when it is a file on this machine.
struct PoolConfigFile
{
    enum class Outcome
    {
        Read,       // its settings are in entries
        NotSeen,    // the page cannot read it (remote, class path, relative, missing, refused)
        Unloadable, // read, but the pool cannot load it: its data source does not start
    };

    QString named; // config.file as given
    Outcome outcome = Outcome::NotSeen;
    PropertyEntries entries;
    QString why; // with NotSeen and Unloadable, a phrase for the user
};

// The file named by a config.file value. "file://" is taken off as the pool takes it off
// (file:///etc/x is /etc/x); then a local path that is absolute names a regular file of at most
// ConfigFileLimit bytes, opened read-only with openRegularFile (a folder, a FIFO or a device is
// refused at once, without waiting on it) and read on the caller's thread. An http(s):,
// classpath: or ${…} value is named, never fetched or guessed; a relative path is relative to
// the application's working directory, which the page cannot know, so it is not read either.
PoolConfigFile readPoolConfigFile(const QString& named, const CheckStop* stop = nullptr);

// A config.file's bytes as the pool loads them: a name ending ".xml" (in that case, as Java
// tests it) with Properties.loadFromXML, any other with Properties.load, which reads the bytes
// as ISO-8859-1 with \uXXXX escapes. Nothing, with the reason in *error, where Java throws,
// past SettingCountLimit entries, or when *stop asks it to give up.
std::optional<PropertyEntries> loadPoolConfigFile(const QByteArray& bytes, bool xml, QString* error,
                                                  const CheckStop* stop = nullptr);
