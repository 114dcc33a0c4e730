#pragma once

#include <QString>

// The Java release a launcher belongs to, read from the "release" file of the Java home it
// resolves to (bin/java -> home, or home/jre/bin/java for a Java 8 JDK): the feature number,
// 8 for "1.8.0_402", 17 for "17.0.2". 0 when it cannot be told (no release file, a wrapper
// script elsewhere). No process is started; the answer is kept per launcher path and
// modification time, so a launcher replaced in place is read again.
int javaFeatureVersion(const QString& launcher);

// Java 9 and later read arguments from an "@file".
bool launcherReadsArgumentFiles(const QString& launcher);
