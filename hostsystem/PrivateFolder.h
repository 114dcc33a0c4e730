#pragma once

#include <QString>

// Whether a folder can be trusted with what only this user may put there (the single-instance
// lock and the socket beside it, the key tool's launcher class): on Unix it must be a
// real folder (not a symlink to one), owned by this user and writable by no one else, as
// OpenSSH asks of its own folders; otherwise another local user could put a file there first.
// `why` gets one line when it cannot. Windows keeps these in the user's own profile, which
// other users cannot write: always true there.
bool isPrivateFolder(const QString& folder, QString* why = nullptr);

// Whether the file at `path` (not followed if a symlink) belongs to this user. True on Windows.
bool isOwnedByUser(const QString& path);
