/*
 * Lists the places a key can be kept for each target, and names them for the user. A new KeyPlace
 * needs a case in keyPlaceName and a spot in the lists of keyPlaces.
 */
#include "KeyPlace.h"

QList<KeyPlace> keyPlaces(PoolTarget target)
{
    switch (target) {
    case PoolTarget::SpringBootProperties:
    case PoolTarget::SpringBootYaml:
        return {KeyPlace::ConfigFile, KeyPlace::EnvironmentVariable, KeyPlace::JvmOption,
                KeyPlace::SeparateFile};
    case PoolTarget::DruidProperties:
    case PoolTarget::SpringXmlBean:
    case PoolTarget::TomcatJndiResource:
        break;
    }
    return {KeyPlace::ConfigFile, KeyPlace::JvmOption, KeyPlace::SeparateFile};
}

QString keyPlaceName(KeyPlace place)
{
    switch (place) {
    case KeyPlace::ConfigFile:
        return QStringLiteral("配置文件里");
    case KeyPlace::EnvironmentVariable:
        return QStringLiteral("环境变量");
    case KeyPlace::JvmOption:
        return QStringLiteral("JVM 参数");
    case KeyPlace::SeparateFile:
        return QStringLiteral("单独的文件");
    }
    // Reached only by a value outside the enumerators, which gets an empty name.
    return {};
}
