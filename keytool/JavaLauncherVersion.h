#pragma once

#include <QString>

// What the "release" file of a Java home says about it.
struct JavaRelease
{
    int feature = 0; // 8 for "1.8.0_402", 17 for "17.0.2"; 0 when it cannot be told
    QString version; // JAVA_VERSION as written: "17.0.21", "1.8.0_402"
    QString vendor;  // IMPLEMENTOR: "Debian", "Eclipse Adoptium"; empty when not given
    QString home;    // the folder the file was read in, reached through any links
};

// The release of the Java home a launcher resolves to (bin/java -> home, or home/jre/bin/java
// for a Java 8 JDK). An empty release (feature 0) when it cannot be told: no release file, a
// wrapper script elsewhere. No process is started; the answer is kept per launcher path and
// modification time, so a launcher replaced in place is read again.
JavaRelease javaRelease(const QString& launcher);

// The feature number of javaRelease().
int javaFeatureVersion(const QString& launcher);
