// Our YAML reader against Spring Boot's own over generated texts: makes COUNT texts from SEED,
// reads each with yamlEntries and with Spring Boot 2.7 and 3 (SpringYamlRead), and prints how
// many our reader reads as each does, and how the others differ. The first texts that differ
// from Spring Boot 2.7, the one the reader follows, are saved in FOLDER as N.yaml, with N.txt
// saying how. Exits 1 when any text differs from Spring Boot 2.7 or Spring gave no answer.
//   yaml_differential COUNT SEED FOLDER [KEEP]

#include "SpringYamlReference.h"
#include "YamlEntries.h"
#include "YamlTextGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QTextStream>

#include <cstdio>

namespace {

// Holds the outcome for one Spring Boot version. Each text goes through add() once per tally, so
// same plus the sum of differences equals the number of texts, and main() leans on that when it
// compares same with count.
struct Tally
{
    int same = 0;
    QMap<YamlDifference::Kind, int> differences;

    // The map's operator[] starts an unseen kind at zero, so line() lists just the kinds that
    // occurred.
    void add(YamlDifference::Kind kind)
    {
        if (kind == YamlDifference::Kind::None)
            ++same;
        else
            ++differences[kind];
    }

    // With 97 equal texts, two of kind A and one of kind B, this gives "name: same 97, differ 3 (A
    // 2, B 1)"; without differences the brackets are left out. The name is filled in first, so it
    // must hold no place marker such as %2.
    QString line(const QString& name) const
    {
        int differ = 0;
        QStringList kinds;
        for (auto it = differences.cbegin(); it != differences.cend(); ++it) {
            differ += it.value();
            kinds << QStringLiteral("%1 %2").arg(YamlDifference::kindName(it.key())).arg(*it);
        }
        return QStringLiteral("%1: same %2, differ %3%4")
            .arg(name)
            .arg(same)
            .arg(differ)
            .arg(kinds.isEmpty() ? QString() : QStringLiteral(" (") + kinds.join(", ") + u')');
    }
};

// Replaces an existing file. A write that takes fewer bytes than given counts as a failure, just
// like a file that cannot be opened.
bool save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    bool countOk = false, seedOk = false;
    // value() gives an empty string for a missing argument, which fails the conversion and so ends
    // in the usage message.
    const int count = arguments.value(1).toInt(&countOk);
    const quint64 seed = arguments.value(2).toULongLong(&seedOk);
    const QString folder = arguments.value(3);
    const int keep = arguments.size() > 4 ? arguments[4].toInt() : 20;
    if (!countOk || !seedOk || count < 1 || folder.isEmpty()) {
        std::fprintf(stderr, "usage: yaml_differential COUNT SEED FOLDER [KEEP]\n");
        return 2;
    }
    // Deletes the folder with everything in it, so that files of an earlier run do not mix with
    // this one's. FOLDER must not hold anything worth keeping.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "yaml_differential: cannot make %s\n", qPrintable(folder));
        return 2;
    }

    // All texts are made first because each Spring reader takes the whole list; from here on
    // boot2[i] and boot3[i] answer texts[i].
    QList<QByteArray> texts;
    for (int i = 0; i < count; ++i)
        texts << generatedYamlText(seed, quint64(i));
    const QList<SpringRead> boot2 = readWithSpring(SpringBoot::Boot2, texts, 20);
    const QList<SpringRead> boot3 = readWithSpring(SpringBoot::Boot3, texts, 20);

    Tally againstBoot2, againstBoot3;
    int bootsDiffer = 0, kept = 0;
    QMap<QString, int> refusals; // Spring Boot 2.7's, by exception
    qint64 slowest = 0;
    for (int i = 0; i < count; ++i) {
        // A decoder carries state from one call to the next, so each text gets a new one. The flag
        // keeps a leading byte order mark as a character, which lets yamlEntries see it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        QString error;
        const std::optional<SettingEntries> ours = yamlEntries(utf8.decode(texts[i]), &error);
        const YamlDifference two = compareWithSpring(ours, error, boot2[i]);
        againstBoot2.add(two.kind);
        againstBoot3.add(compareWithSpring(ours, error, boot3[i]).kind);
        // Keeps what stands before the first colon: "a.b.ScanError: while scanning" is counted
        // under "a.b.ScanError", and the summary later shortens that to "ScanError".
        if (boot2[i].outcome == SpringRead::Outcome::Refused)
            ++refusals[boot2[i].refusal.section(u':', 0, 0)];
        bootsDiffer += !boot2[i].sameAs(boot3[i]);
        slowest = std::max({slowest, boot2[i].milliseconds, boot3[i].milliseconds});
        // The counting is done by now, so KEEP limits the saved files and not the totals.
        if (two.kind == YamlDifference::Kind::None || kept >= keep)
            continue;
        ++kept;
        // Text 42 becomes 00042, and the same number with the same seed makes the text again.
        const QString name = folder + QStringLiteral("/%1").arg(i, 5, 10, QLatin1Char('0'));
        QString report;
        QTextStream(&report) << YamlDifference::kindName(two.kind) << ": " << two.detail
                             << "\n\nours:\n"
                             << (ours ? QStringLiteral("%1 settings").arg(ours->size()) : error)
                             << "\n\nSpring Boot 2.7:\n"
                             << boot2[i].described() << "\n\nSpring Boot 3:\n"
                             << boot3[i].described() << '\n';
        if (!save(name + QStringLiteral(".yaml"), texts[i]) ||
            !save(name + QStringLiteral(".txt"), report.toUtf8())) {
            std::fprintf(stderr, "yaml_differential: cannot write in %s\n", qPrintable(folder));
            return 2;
        }
    }

    QTextStream out(stdout);
    int refused = 0;
    QStringList byException;
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
        refused += *it;
        byException << QStringLiteral("%1 %2").arg(it.key().section(u'.', -1)).arg(*it);
    }
    out << QStringLiteral("%1 texts from seed %2; Spring Boot 2.7 refuses %3 (%4) and reads %5 "
                          "otherwise than Spring Boot 3; slowest Spring read %6 ms\n")
               .arg(count)
               .arg(seed)
               .arg(refused)
               .arg(byException.join(QStringLiteral(", ")))
               .arg(bootsDiffer)
               .arg(slowest);
    out << againstBoot2.line(QStringLiteral("against Spring Boot 2.7")) << '\n';
    out << againstBoot3.line(QStringLiteral("against Spring Boot 3")) << '\n';
    if (kept > 0)
        out << QStringLiteral("the first %1 texts that differ from Spring Boot 2.7 are in %2\n")
                   .arg(kept)
                   .arg(folder);
    // Differences from Spring Boot 3 are printed but do not affect the exit code.
    return againstBoot2.same == count ? 0 : 1;
}
