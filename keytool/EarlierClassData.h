#pragma once

#include <QString>

// The earlier version kept class-data-sharing archives of the key tool's classes in
// <cache>/class-data. Nothing uses them now: the JVM waiting in reserve has the classes loaded.

// The folder the earlier version kept them in, under the given cache folder.
QString earlierClassDataFolder(const QString& cacheFolder);

// Removes those archives (and unfinished ones whose writing was cut short), and then the
// folder when nothing else is in it. Only in a real folder of this user's own: a link, or a
// folder that others can write, is left as it is. The folder is not descended into.
void removeEarlierClassData(const QString& cacheFolder);
