#pragma once

#include <QString>

class QFile;

// Opens the file at file.fileName() read-only when it is a regular file (a link to one
// included). A folder, a FIFO, a device or a socket is refused at once, with the reason in
// *error, and opening never waits on one: a FIFO with no writer would otherwise hold the
// caller until some other program writes to it.
bool openRegularFile(QFile& file, QString* error);
