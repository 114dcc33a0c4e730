#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTextStream(stdout) << "kestrune-check " << KESTRUNE_VERSION << '\n';
    return 0;
}
