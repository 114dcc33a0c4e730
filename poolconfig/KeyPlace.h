#pragma once

#include "PoolConfiguration.h"

#include <QList>
#include <QString>

// Where the public key the pool decrypts with is kept. In the configuration file, anyone who
// reads the file reads the key beside the encrypted password; each other place keeps it in
// something the pool's config filter reads on its own (ConfigFilter.getPublicKey).
enum class KeyPlace
{
    ConfigFile,          // config.decrypt.key in the connection properties
    EnvironmentVariable, // ${DRUID_PUBLIC_KEY} there, which Spring Boot fills from the environment
    JvmOption,           // the system property druid.config.decrypt.key
    SeparateFile,        // config.file naming a properties file with the key and the password
};

// The environment variable the key is put in.
inline constexpr char PublicKeyVariable[] = "DRUID_PUBLIC_KEY";

// Where the first-time user gets the separate file, whatever system Kestrune runs on: it is
// the server's path, and servers are mostly Linux.
inline constexpr char DefaultSeparateFilePath[] = "/etc/druid/decrypt.properties";

// The places the target can take the key from, in the order they are offered: only Spring Boot
// fills placeholders from the environment; the pool itself reads none.
QList<KeyPlace> keyPlaces(PoolTarget target);

// The name a person picks the place by.
QString keyPlaceName(KeyPlace place);
