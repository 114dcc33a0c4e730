#pragma once

#include <QString>
#include <QStringList>

// The class the Druid jar runs to make a key pair and encrypt a password.
inline constexpr char KeyToolClass[] = "com.alibaba.druid.filter.config.ConfigTools";

// What the JVM is told ahead of the class path, so that no file with the password (which is
// among its arguments) is left on the disk, however the run ends, and no other program of the
// user reads it from the running JVM.
inline constexpr const char* JvmOptions[] = {
    // First, so that a JVM that lacks one of the options below still starts.
    "-XX:+IgnoreUnrecognizedVMOptions",
    // No performance file in the temporary folder: it holds the command line and stays
    // when the JVM is killed.
    "-XX:-UsePerfData",
// A crash report holds the arguments: it goes to the null device, so that not even a
// crash followed by a kill of this program leaves one behind. This also overrides a
// report file named in JAVA_TOOL_OPTIONS.
#ifdef Q_OS_WIN
    "-XX:ErrorFile=NUL",
#else
    "-XX:ErrorFile=/dev/null",
#endif
    // Nor a core file or minidump of the JVM's memory.
    "-XX:-CreateCoredumpOnCrash",
    // No attaching (jcmd, debuggers' agents), which would show the JVM's arguments.
    "-XX:+DisableAttachMechanism",
    // The tool runs for a fraction of a second: one collector thread, and only the quick
    // compiler, whose code is ready long before the optimising one's would be.
    "-XX:+UseSerialGC",
    "-XX:TieredStopAtLevel=1",
};

// A program and its argument vector; never joined into a shell line.
struct KeyToolCommand
{
    QString program; // absolute path of the Java launcher, empty when it was not found
    QStringList arguments;
    // Unix, Java 9 and later: the arguments go to the launcher through an argument file in an
    // inherited pipe ("@/dev/fd/N"), so that the password is never on a command line, which
    // every local user can read. Windows keeps the command line, which other users cannot read
    // there (see ChildProcessSetupWindows.cpp).
    bool argumentsInFile = false;
    // A launcher without argument files (Java 8) on Unix: other local users could read the
    // password on the command line while the tool ran.
    bool passwordVisibleToOthers = false;
};

// The Java launcher's file name on this platform ("java.exe" on Windows, so that a
// "java.bat" or "java.cmd" found earlier on the search path is never picked).
QString javaLauncherName();

// Looks the launcher up on the absolute entries of the search path only: never in the
// current folder or the program's own folder. Empty when there is none. A press looks further
// (JavaFinder.h); this is the search path's part of that.
QString findJavaLauncher();

// java <JvmOptions> -cp <absolute jar path> com.alibaba.druid.filter.config.ConfigTools [password]
// The jar path is made absolute so that a typed "@name" or "-name" is never read by the
// launcher as an argument file or an option, and so that it does not depend on the working
// folder. An empty password adds no argument; the password is always the last argument.
// Whether the arguments go in a file is decided from the launcher's Java version.
// moreJvmOptions come after JvmOptions, ahead of the class path (the class-data archive's).
KeyToolCommand makeKeyToolCommand(const QString& jarPath, const QString& password,
                                  const QString& javaLauncher = findJavaLauncher(),
                                  const QStringList& moreJvmOptions = {});
