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
