#pragma once

#include <QString>

class QFileDevice;

// What replacing a user's file beside a backup asks of the system it runs on.

// Why this user should not replace the file at `path` (a link followed), or an empty string
// when they may. A file whose permission bits do not let this user write it is refused, root
// included, for whom the system would not stop the write: a file made read-only was meant to
// stay as it is. On Unix a file of another user is refused too, since its replacement would be
// this user's, and so are folders that cannot take the backup and the replacement's temporary
// file.
QString whyNotReplaceable(const QString& path);

// Gives the open, newly made `file` the owner and group of the file at `original` (a link
// followed), so that a replacement made by root stays its user's; false, with the reason in
// *error, when it cannot. Nothing to do on Windows, where a new file's owner is its folder's
// concern.
bool giveOwnerOf(const QString& original, QFileDevice& file, QString* error);

// Puts what was written to the open `file` on the disk, so that a backup exists there before
// the file it keeps is replaced.
bool syncToDisk(QFileDevice& file);
