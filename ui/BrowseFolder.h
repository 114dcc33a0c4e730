#pragma once

#include <QString>

// Where Browse opens: the folder of the path already typed when that folder exists; for an
// empty field, the local Maven repository's Druid folder under the given home folder when it
// exists. Empty when neither applies, and the dialog stays where it was.
QString browseStartFolder(const QString& typedPath, const QString& homeFolder);
