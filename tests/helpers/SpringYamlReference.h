#pragma once

// YAML texts read by Spring Boot itself (tests/double/SpringYamlRead.java, run against Spring
// Boot 2.7 or 3), and our reader's settings compared with Spring's. Needs JAVA_EXECUTABLE,
// SPRING_YAML_READ_BOOT2_CLASSPATH and SPRING_YAML_READ_BOOT3_CLASSPATH.

#include "SettingEntry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

enum class SpringBoot
{
    Boot2, // 2.7 with SnakeYAML 1.33
    Boot3  // 3.x with SnakeYAML 2.x
};

inline QString springBootName(SpringBoot boot)
{
    return boot == SpringBoot::Boot2 ? QStringLiteral("Spring Boot 2.7")
                                     : QStringLiteral("Spring Boot 3");
}

struct SpringSetting
{
    QString key;
    QString value; // the value's toString(); "" for a YAML null
    QString type;  // the Java type's simple name; "null" for a YAML null

    bool operator==(const SpringSetting&) const = default;
};

struct SpringRead
{
    enum class Outcome
    {
        Read,
        Refused, // Spring threw: an application with this file does not start
        NoAnswer // the load did not end in the time given, or the JVM failed
    };
    Outcome outcome = Outcome::NoAnswer;
    QString refusal;                       // the exception's class and message
    QList<QList<SpringSetting>> documents; // one per property source, in the text's order
    qint64 milliseconds = -1;              // the load's time

    // Equal answers: both read alike, or both refused (for any reason).
    bool sameAs(const SpringRead& other) const
    {
        return outcome == other.outcome &&
               (outcome != Outcome::Read || documents == other.documents);
    }

    QString described() const
    {
        switch (outcome) {
        case Outcome::Refused:
            return QStringLiteral("refused: ") + refusal;
        case Outcome::NoAnswer:
            return QStringLiteral("no answer: ") + refusal;
        case Outcome::Read:
            break;
        }
        QStringList lines;
        for (qsizetype i = 0; i < documents.size(); ++i) {
            lines << QStringLiteral("document %1:").arg(i);
            for (const SpringSetting& setting : documents[i])
                lines << QStringLiteral("  %1 = %2 (%3)")
                             .arg(setting.key, quoted(setting.value), setting.type);
        }
        return lines.isEmpty() ? QStringLiteral("read, no settings") : lines.join(u'\n');
    }

    static QString quoted(const QString& text)
    {
        QString shown = text.size() > 60 ? text.left(60) + QStringLiteral("…") : text;
        shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
        return u'"' + shown + u'"';
    }
};

namespace springyaml {

inline QString field(const QByteArray& hex)
{
    return QString::fromUtf8(QByteArray::fromHex(hex));
}

// Runs one JVM over texts, from the first; returns when it ends, with the answers it gave.
inline void readSome(SpringBoot boot, const QList<QByteArray>& texts, qsizetype first,
                     int timeoutSeconds, QList<SpringRead>* answers)
{
    QProcess java;
    java.start(QStringLiteral(JAVA_EXECUTABLE),
               {QStringLiteral("-cp"),
                QString::fromUtf8(boot == SpringBoot::Boot2 ? SPRING_YAML_READ_BOOT2_CLASSPATH
                                                            : SPRING_YAML_READ_BOOT3_CLASSPATH),
                QStringLiteral("SpringYamlRead"), QStringLiteral("--stream"),
                QStringLiteral("--timeout"), QString::number(timeoutSeconds)});
    for (qsizetype i = first; i < texts.size(); ++i) {
        java.write(QByteArray::number(texts[i].size()) + '\n');
        java.write(texts[i]);
    }
    java.closeWriteChannel();
    java.waitForFinished(-1);

    QList<qint64> times;
    for (const QByteArray& line : java.readAllStandardError().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3 && fields[0] == "ms")
            times.append(fields[2].toLongLong());
    }
    SpringRead answer;
    for (const QByteArray& line : java.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields[0] == "document") {
            answer.documents.append(QList<SpringSetting>());
        } else if (fields[0] == "setting" && fields.size() == 4 && !answer.documents.isEmpty()) {
            answer.documents.last().append(
                SpringSetting{field(fields[1]), field(fields[2]), QString::fromLatin1(fields[3])});
        } else if (fields[0] == "read" || fields[0] == "refused" || fields[0] == "timeout") {
            if (fields[0] == "read") {
                answer.outcome = SpringRead::Outcome::Read;
            } else if (fields[0] == "refused") {
                answer.outcome = SpringRead::Outcome::Refused;
                answer.refusal =
                    field(fields.value(1)) + QStringLiteral(": ") + field(fields.value(2));
            } else {
                answer.refusal = QStringLiteral("not read within %1 s").arg(timeoutSeconds);
            }
            answer.milliseconds = times.value(answers->size() - first, -1);
            answers->append(answer);
            answer = SpringRead();
        }
    }
}

} // namespace springyaml

// Each text read by Spring Boot as an application reads its application.yml, many to a JVM. A
// text whose load does not end within timeoutSeconds gets NoAnswer, and the texts after it a
// JVM of their own.
inline QList<SpringRead> readWithSpring(SpringBoot boot, const QList<QByteArray>& texts,
                                        int timeoutSeconds = 60)
{
    QList<SpringRead> answers;
    while (answers.size() < texts.size()) {
        const qsizetype before = answers.size();
        springyaml::readSome(boot, texts, before, timeoutSeconds, &answers);
        if (answers.size() == before) {
            // The JVM gave no answer at all for this text: not Spring's doing, but ours.
            SpringRead failed;
            failed.refusal = QStringLiteral("the JVM ended without an answer");
            answers.append(failed);
        }
    }
    return answers;
}

// How our reader's answer differs from Spring's, by the first of these that applies.
struct YamlDifference
{
    enum class Kind
    {
        None,
        NoSpringAnswer, // nothing to compare with
        Refusal,        // one refuses, the other reads
        Keys,           // different settings
        Types,          // a value is text for one and not for the other
        Values          // a text value differs
    };
    Kind kind = Kind::None;
    QString detail;

    static QString kindName(Kind kind)
    {
        switch (kind) {
        case Kind::None:
            return QStringLiteral("same");
        case Kind::NoSpringAnswer:
            return QStringLiteral("no Spring answer");
        case Kind::Refusal:
            return QStringLiteral("refused vs read");
        case Kind::Keys:
            return QStringLiteral("keys");
        case Kind::Types:
            return QStringLiteral("text or not");
        case Kind::Values:
            return QStringLiteral("values");
        }
        return {};
    }
};

// Compares what the application ends up with: the settings of every document, a later
// document's winning, and within a document the later of two spellings of one key (a.b and
// a: {b}), as Spring's flattening keeps them. A value is text for us exactly when it reaches
// Spring as a java.lang.String, except a YAML null, which Spring hands on as "": that is no
// text for us, as the pool never gets a null through its Properties. Values that are not text
// are compared by that alone: ours keeps them as written, for the notes that quote them, where
// Spring has the object (true for "on", 16 for 0x10).
inline YamlDifference compareWithSpring(const std::optional<SettingEntries>& ours,
                                        const QString& ourError, const SpringRead& spring)
{
    using Kind = YamlDifference::Kind;
    if (spring.outcome == SpringRead::Outcome::NoAnswer)
        return {Kind::NoSpringAnswer, spring.refusal};
    const bool springRead = spring.outcome == SpringRead::Outcome::Read;
    if (!ours && !springRead)
        return {};
    if (!ours)
        return {
            Kind::Refusal,
            QStringLiteral("we refuse (%1); Spring reads:\n%2").arg(ourError, spring.described())};
    if (!springRead)
        return {Kind::Refusal, QStringLiteral("we read %1 settings; Spring %2")
                                   .arg(ours->size())
                                   .arg(spring.described())};

    QMap<QString, SpringSetting> theirs;
    for (const QList<SpringSetting>& document : spring.documents)
        for (const SpringSetting& setting : document)
            theirs.insert(setting.key, setting);
    QMap<QString, SettingEntry> mine;
    for (const SettingEntry& entry : *ours)
        mine.insert(entry.key, entry);

    QStringList onlyMine, onlyTheirs;
    for (auto it = mine.cbegin(); it != mine.cend(); ++it)
        if (!theirs.contains(it.key()))
            onlyMine << it.key();
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
        if (!mine.contains(it.key()))
            onlyTheirs << it.key() + QStringLiteral(" = ") + SpringRead::quoted(it->value) +
                              QStringLiteral(" (") + it->type + u')';
    if (!onlyMine.isEmpty() || !onlyTheirs.isEmpty())
        return {Kind::Keys, QStringLiteral("only ours: [%1]; only Spring's: [%2]")
                                .arg(onlyMine.join(QStringLiteral(", ")),
                                     onlyTheirs.join(QStringLiteral(", ")))};

    YamlDifference values;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        const SettingEntry& entry = mine[it.key()];
        const bool text = it->type == QLatin1String("String");
        if (entry.isText != text)
            return {Kind::Types,
                    QStringLiteral("%1: ours %2 %3, Spring's %4 %5")
                        .arg(it.key(), SpringRead::quoted(entry.value),
                             entry.isText ? QStringLiteral("text") : QStringLiteral("not text"),
                             SpringRead::quoted(it->value), it->type)};
        if (values.kind == Kind::None && text && entry.value != it->value)
            values = {Kind::Values, QStringLiteral("%1: ours %2, Spring's %3 (%4)")
                                        .arg(it.key(), SpringRead::quoted(entry.value),
                                             SpringRead::quoted(it->value), it->type)};
    }
    return values;
}
