#pragma once

#include <QString>
#include <QStringList>

// The key tool's classes, kept between runs in a class-data-sharing archive of the JVM's own
// making, so that a later run maps them instead of loading and verifying them again.
//
// One archive per jar and Java: its name is a key of the jar's absolute path, size and
// modification time and of the launcher's path, size, modification time and Java release, so a
// change to either means a new archive. A run that is told to write it does so at its exit
// (-XX:ArchiveClassesAtExit) to a file of its own; only a run that went well has it moved into
// place, so a run never waits for another and never reads a half-written archive. A file that
// is not an archive of this user's is ignored and replaced; the JVM itself refuses an archive
// of another JVM build and then simply runs without it. The JVM's archive messages are
// switched off, so none of them reaches the pane or the values.
//
// The archive holds class metadata only: dynamic archives keep no heap objects, so no string
// of the run, the password least of all, is ever written to it.
class ClassDataArchive
{
public:
    // Dynamic archives came with Java 13; older JVMs get no archive options at all.
    static constexpr int FirstJavaWithDynamicArchives = 13;
    static constexpr char Suffix[] = ".jsa";
    // Archives kept in all, the most recently used first: each is a few MiB, and jars that
    // have gone leave theirs behind.
    static constexpr int ArchivesKept = 8;

    // folder: where the archives are kept, made private to the user when missing; empty or
    // unusable means no archive. javaFeature: the launcher's feature release (8, 11, 17, ...).
    ClassDataArchive(const QString& folder, const QString& jarPath, const QString& launcher,
                     int javaFeature);
    // Removes an archive this run wrote but did not keep.
    ~ClassDataArchive();
    ClassDataArchive(const ClassDataArchive&) = delete;
    ClassDataArchive& operator=(const ClassDataArchive&) = delete;

    // The options that make the JVM use the archive, or write it at exit; empty without one.
    QStringList jvmOptions() const;

    // Once the run has ended: the archive it wrote is kept only when the run went well, and
    // then replaces the jar's earlier archives; the one it used counts as used now.
    void runEnded(bool succeeded);

    // The user's cache folder for them.
    static QString defaultFolder();

    // Where this jar's archive is, or would be.
    QString archivePath() const { return m_archive; }
    bool usesArchive() const { return m_uses; }

private:
    bool usable(const QString& path) const;
    void dropOtherArchivesOfTheJar() const;
    void keepOnlyTheLatestArchives() const;

    QString m_folder;
    QString m_jarPrefix; // names of every archive of this jar start with it
    QString m_archive;
    QString m_written; // the file this run writes at its exit; empty when it writes none
    bool m_uses = false;
};
