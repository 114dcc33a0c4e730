#pragma once

#include "JavaFinder.h"

#include <QString>

// The line the pane starts with, before the tool's output, naming the Java that runs it:
// "Java 17.0.21（Debian）/usr/lib/jvm/java-17-openjdk-amd64", with the home as it was found.
// When the release is unknown it says so, and names the home or, lacking that, the launcher.
QString javaUsedLine(const FoundJava& java);
