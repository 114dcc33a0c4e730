#pragma once

#include <QString>
#include <QStringList>

// A file a folder's walk found, and what its name says of it.
struct WalkedFile
{
    QString path; // the folder as given, then the path below it
    // application*.properties / .yml / .yaml: Spring Boot's own, checked when it configures
    // the pool at all. Any other .properties or .xml only may be the pool's.
    bool springBootFile = false;
};

// The files under a folder that may configure the pool: Spring Boot's application*.properties
// and application*.yml / .yaml (profiles included), and every other .properties and .xml, sorted
// by path. Build output, tools' folders and version control (.git, target, build, node_modules,
// .idea) are left out. Symbolic links are never walked into: a link to a folder is skipped (its
// folder, when inside, is walked where it is), and a link to a file is taken only when the file
// is inside the walked folder. The walk keeps its own list of folders to visit, so a deep tree
// costs heap, not stack.
QList<WalkedFile> configFilesUnder(const QString& folder);
