/*
 * Tries the folders in order with one translator and installs the first catalog that loads.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtTranslations(QCoreApplication& app)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QStringList folders{
        programDir.filePath(QStringLiteral("translations")),
        programDir.filePath(QStringLiteral("../Resources/translations")), // macOS bundle
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // Installing does not take ownership, so app as parent keeps the translator alive while it is
    // in use.
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        if (translator->load(QString::fromLatin1(QtTranslationCatalog), folder))
            return QCoreApplication::installTranslator(translator);
    }
    delete translator;
    return false;
}
