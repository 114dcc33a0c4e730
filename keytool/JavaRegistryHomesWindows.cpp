#include "JavaRegistryHomes.h"

#include <QSettings>

namespace {

// A key whose subkeys are one installed version each, and where in such a subkey the home is.
struct VersionKeys
{
    const char* key;
    const char* home;
};

constexpr VersionKeys Installers[] = {
    {"JavaSoft/JDK", "JavaHome"},
    {"JavaSoft/JRE", "JavaHome"},
    {"JavaSoft/Java Development Kit", "JavaHome"},
    {"JavaSoft/Java Runtime Environment", "JavaHome"},
    {"Eclipse Adoptium/JDK", "hotspot/MSI/Path"},
    {"Eclipse Adoptium/JRE", "hotspot/MSI/Path"},
    {"Eclipse Foundation/JDK", "hotspot/MSI/Path"},
    {"AdoptOpenJDK/JDK", "hotspot/MSI/Path"},
    {"AdoptOpenJDK/JRE", "hotspot/MSI/Path"},
    {"Microsoft/JDK", "hotspot/MSI/Path"},
    {"Azul Systems/Zulu", "InstallationPath"},
};

} // namespace

QStringList registryJavaHomes(const QStringList& roots)
{
    QStringList homes;
    for (const QString& root : roots) {
        for (const QSettings::Format view :
             {QSettings::Registry64Format, QSettings::Registry32Format}) {
            // QSettings makes the key it is given when that is missing, but only opens the
            // ones below it: the root is a key that is always there, and the installers'
            // keys are reached as groups.
            QSettings registry(root, view);
            for (const VersionKeys& installer : Installers) {
                registry.beginGroup(QString::fromLatin1(installer.key));
                for (const QString& version : registry.childGroups()) {
                    const QString home =
                        registry.value(version + QLatin1Char('/') + QLatin1String(installer.home))
                            .toString();
                    if (!home.isEmpty())
                        homes.append(home);
                }
                registry.endGroup();
            }
        }
    }
    return homes;
}
