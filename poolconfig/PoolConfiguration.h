#pragma once

#include <QList>
#include <QString>

// Where the pool's configuration goes: each target is a file format the pool is set up with.
enum class PoolTarget
{
    SpringBootProperties, // application.properties of the pool's Spring Boot starter
    SpringBootYaml,       // application.yml of the same starter
    DruidProperties,      // a properties file for DruidDataSourceFactory
    SpringXmlBean,        // a DruidDataSource bean in a Spring XML context
    TomcatJndiResource,   // a <Resource> in Tomcat's context.xml, made by DruidDataSourceFactory
};

// Every target, in the order they are offered.
QList<PoolTarget> poolTargets();

// The name a person picks the target by.
QString poolTargetName(PoolTarget target);

// The text to paste into the target: the pool's config filter switched on, told to decrypt,
// given the public key, and the encrypted password. The private key is not needed when the
// pool runs and never appears. A comment in the format's own syntax heads the text: url,
// username and driver class are to be added, how to keep filters already in use, and what a
// non-ASCII password needs of the JVM.
//
// The text is ASCII only, every value escaped as its format asks, so it reads the same
// whatever encoding the file is saved in. Empty when a value cannot be written there: a
// public key with ';' (the pool splits its connection properties on it, with no escape), or,
// in XML, a character XML 1.0 does not allow at all.
QString poolConfiguration(PoolTarget target, const QString& publicKey,
                          const QString& encryptedPassword);

enum class KeyPlace;

// The configuration with the public key kept where the user chose (KeyPlace.h), and what goes
// elsewhere then: the snippet holds no key but what points the pool to it (a ${...}
// placeholder, nothing for a JVM option, config.file with the separate file's path on the
// server, which then holds the password too); its comment says where the key is.
struct PoolConfigurationTexts
{
    QString configuration; // empty when it cannot be written; problem says why
    QString apart;         // the key's own text (KeyApartText.h); empty for ConfigFile
    QString apartWhere;    // where that text goes
    QString problem;
};
PoolConfigurationTexts poolConfiguration(PoolTarget target, KeyPlace place,
                                         const QString& publicKey, const QString& encryptedPassword,
                                         const QString& separateFile);
