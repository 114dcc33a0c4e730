#pragma once

#include "ConfigFileRead.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Writing a configuration file of the user's in place: read exactly as it is (its encoding,
// byte order mark and line ends kept), then, on an explicit command after a preview, replaced
// atomically beside a backup of its old bytes.

// A file as read for an edit: its text with its own line ends, and what the write must find
// unchanged.
struct ConfigFileSnapshot
{
    bool ok = false;
    QString error; // why it cannot be edited, for the user
    QString path;
    QString text; // decoded, line ends as in the file
    ConfigFileEncoding encoding = ConfigFileEncoding::Utf8;
    bool byteOrderMark = false;
    QByteArray bytes; // the file's bytes, whole
    qint64 size = 0;
    QDateTime modified;
};

// Reads a regular file of at most ConfigFileLimit bytes for an edit; a folder, a FIFO, a device,
// a larger file or one this user cannot replace (see whyNotReplaceable) is refused, with the
// reason, without waiting. Disk work: run it off the window's thread.
ConfigFileSnapshot readConfigFileForEdit(const QString& path);

// The bytes of a new text in the snapshot's encoding, with its byte order mark when it had
// one. Nothing when the encoding cannot carry the text (ISO-8859-1 and a character beyond it).
std::optional<QByteArray> encodeLikeSnapshot(const ConfigFileSnapshot& snapshot,
                                             const QString& text);

struct ConfigFileWriteResult
{
    bool written = false;
    // Why not, for the user. The file is then as it was, except when it was replaced but did
    // not read back as written: the error then names the backup that holds the old bytes.
    QString error;
    QString backupPath; // the backup of the old bytes, when one was kept
};

// Replaces the file with newBytes: refused when it is no longer a regular file, no longer
// what the snapshot read (size, modification time and bytes compared) or can no longer be
// replaced. The old bytes first go to <name>.bak, or <name>.bak.1, <name>.bak.2, … when that
// exists (a link included), made anew, never over a file, with the file's owner and
// permissions, synced and read back; then the new bytes are written with QSaveFile (atomically,
// the file's owner and permissions kept) and read back. A link is written through to its
// file and stays a link; the backup sits beside the name given. Disk work: run it off the
// window's thread.
ConfigFileWriteResult writeConfigFile(const ConfigFileSnapshot& snapshot,
                                      const QByteArray& newBytes);
