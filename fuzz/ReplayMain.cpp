// Runs a fuzz target's entry point once on every file in the folders given: the inputs that
// once made it fail, replayed by the ordinary suite. Built with any compiler, no libFuzzer.
// The entry point checks on a thread with the 检查 page's stack, as under the fuzzer, so an
// input that overflows that stack fails here too, whatever this program's own stack.
#include <QDirIterator>
#include <QFile>
#include <QTextStream>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    QTextStream out(stdout);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString folder = QString::fromLocal8Bit(argv[i]);
        // A folder that went missing would pass for ever.
        if (!QDir(folder).exists()) {
            out << "no folder " << folder << Qt::endl;
            return 1;
        }
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.fileName().endsWith(QLatin1String("README.md")))
                continue;
            if (!file.open(QIODevice::ReadOnly)) {
                out << "cannot read " << file.fileName() << Qt::endl;
                return 1;
            }
            const QByteArray bytes = file.readAll();
            out << "replaying " << file.fileName() << Qt::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   std::size_t(bytes.size()));
            ++replayed;
        }
    }
    out << replayed << " inputs replayed" << Qt::endl;
    return 0;
}
