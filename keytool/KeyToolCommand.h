#pragma once

#include <QString>
#include <QStringList>

// The class the Druid jar runs to make a key pair and encrypt a password.
inline constexpr char KeyToolClass[] = "com.alibaba.druid.filter.config.ConfigTools";

// Our launcher class (keytool/launcher/KestruneLauncher.java): started ahead of a press, it
// loads the key tool and waits for the password on its standard input (launcherInput()), then
// runs the tool with it as its one argument.
inline constexpr char LauncherClass[] = "KestruneLauncher";

// What the JVM is told ahead of the class path, so that the password it holds in memory is
// never written to a file, however the run ends, and no other program of the user reads it
// from the running JVM.
inline constexpr const char* JvmOptions[] = {
    // First, so that a JVM that lacks one of the options below still starts.
    "-XX:+IgnoreUnrecognizedVMOptions",
    // No performance file in the temporary folder, which outlives a killed JVM.
    "-XX:-UsePerfData",
// A crash report holds the JVM's memory around the fault: it goes to the null device, so that
// not even a crash followed by a kill of this program leaves one behind. This also overrides a
// report file named in JAVA_TOOL_OPTIONS.
#ifdef Q_OS_WIN
    "-XX:ErrorFile=NUL",
#else
    "-XX:ErrorFile=/dev/null",
#endif
    // Nor a core file or minidump of the JVM's memory.
    "-XX:-CreateCoredumpOnCrash",
    // No attaching (jcmd, debuggers' agents), which would read the JVM's memory.
    "-XX:+DisableAttachMechanism",
    // The tool runs for a fraction of a second: one collector thread, and only the quick
    // compiler, whose code is ready long before the optimising one's would be.
    "-XX:+UseSerialGC",
    "-XX:TieredStopAtLevel=1",
};

// A program and its argument vector; never joined into a shell line. The password is not in
// it: it goes to the launcher's standard input.
struct KeyToolCommand
{
    QString program; // absolute path of the Java launcher, empty when it was not found
    QStringList arguments;

    bool operator==(const KeyToolCommand&) const = default;
};

// java <JvmOptions> -cp <launcher folder><separator><absolute jar path> KestruneLauncher
//      com.alibaba.druid.filter.config.ConfigTools
// The launcher's folder comes first, so that no class of the jar stands in for it. The jar
// path is made absolute so that it does not depend on the working folder.
KeyToolCommand makeKeyToolCommand(const QString& jarPath, const QString& launcherFolder,
                                  const QString& javaLauncher);

// What the launcher reads on its standard input: the length of the password's UTF-8 bytes as
// four bytes, most significant first, then those bytes. Any byte may be in them; an empty
// password reaches the tool as one empty argument. Zeros follow up to LauncherInputMinimum
// bytes, which the launcher never reads.
QByteArray launcherInput(const QString& password);

// QProcess keeps a reference to a written buffer of at least this many bytes (Qt's write chunk)
// until the child has it, where it copies a shorter one into a write buffer of its own that
// nobody overwrites. Padded to it, the password's bytes are in one buffer, which CapturedRun
// wipes.
inline constexpr qsizetype LauncherInputMinimum = 4096;
