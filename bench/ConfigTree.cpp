/*
 * Writes a repository-like folder tree of a fixed shape per module and counts its files by the
 * role each plays in a walk. The public key and encrypted password are read once from a key set
 * file and inserted into every configuration that carries a password. Small builder functions
 * return the file contents as bytes, and four lambdas in writeConfigTree pair each write with its
 * counters. A caller can therefore use the totals as the expected result of a walk. A file that
 * cannot be read or written ends the work with BenchError, leaving what was already written in
 * place.
 */
#include "ConfigTree.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

struct KeySet
{
    QByteArray publicKey;
    QByteArray cipher;
};

// Takes the two values from their labelled lines and ignores other lines. If a label occurs twice,
// the last one wins; if either value is absent or blank, it throws, since every data source in the
// tree needs both.
KeySet readKeySet(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BenchError("cannot read " + path.toStdString());
    KeySet keys;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // 10 is the length of "publicKey:" and 9 that of "password:". The trim drops the space
        // after the colon and any carriage return, so "password: abc\r" gives "abc".
        if (line.startsWith("publicKey:"))
            keys.publicKey = line.mid(10).trimmed();
        else if (line.startsWith("password:"))
            keys.cipher = line.mid(9).trimmed();
    }
    if (keys.publicKey.isEmpty() || keys.cipher.isEmpty())
        throw BenchError(path.toStdString() + " holds no publicKey: and password: lines");
    return keys;
}

void write(const QString& path, const QByteArray& content)
{
    // mkpath also succeeds when the folder is already there, so files can be written in any order
    // without preparing their folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // Comparing the count also catches a partial write, not just the -1 of a failed one.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw BenchError("cannot write " + path.toStdString());
}

// Adding an int straight to a literal would move the pointer instead of appending digits:
// "module-" + 3 is "ule-". The QByteArray returned here makes the + a concatenation.
QByteArray number(int n)
{
    return QByteArray::number(n);
}

// The decryption switch and the public key share one connection-properties value, separated by a
// semicolon. In a properties file the first = ends the key, so the further = signs in that value
// and in the URL need no escaping.
QByteArray bootProperties(const KeySet& keys, int module)
{
    return "spring.application.name=module-" + number(module) +
           "\n"
           "spring.datasource.url=jdbc:mysql://db-" +
           number(module) +
           ":3306/app?useUnicode=true&characterEncoding=utf8\n"
           "spring.datasource.username=app\n"
           "spring.datasource.type=com.alibaba.druid.pool.DruidDataSource\n"
           "spring.datasource.druid.password=" +
           keys.cipher +
           "\n"
           "spring.datasource.druid.filter.config.enabled=true\n"
           "spring.datasource.druid.filters=stat,wall,config\n"
           "spring.datasource.druid.connection-properties=config.decrypt=true;config.decrypt.key=" +
           keys.publicKey +
           "\n"
           "spring.datasource.druid.initial-size=5\n"
           "spring.datasource.druid.max-active=20\n"
           "server.port=8080\n";
}

// Unlike the properties form, the decryption settings are separate entries under
// connect-properties, whose names contain dots and are not nested further. The cipher and the key
// are quoted so that YAML reads them as strings whatever characters they hold.
QByteArray bootYaml(const KeySet& keys, int module)
{
    return "spring:\n"
           "  application:\n"
           "    name: module-" +
           number(module) +
           "\n"
           "  datasource:\n"
           "    url: jdbc:mysql://db-" +
           number(module) +
           ":3306/app\n"
           "    username: app\n"
           "    type: com.alibaba.druid.pool.DruidDataSource\n"
           "    druid:\n"
           "      password: \"" +
           keys.cipher +
           "\"\n"
           "      filters: stat,wall,config\n"
           "      filter:\n"
           "        config:\n"
           "          enabled: true\n"
           "      connect-properties:\n"
           "        config.decrypt: true\n"
           "        config.decrypt.key: \"" +
           keys.publicKey +
           "\"\n"
           "      initial-size: 5\n"
           "      max-active: 20\n"
           "server:\n"
           "  port: 8080\n";
}

// A profile that only tunes the pool, as profiles usually do.
QByteArray profileYaml(const char* profile)
{
    // The first operand must be a QByteArray: two char pointers cannot be added. The same holds in
    // profileProperties.
    return QByteArray("# ") + profile +
           "\n"
           "spring:\n"
           "  datasource:\n"
           "    druid:\n"
           "      max-active: 50\n"
           "      min-idle: 5\n"
           "logging:\n"
           "  level:\n"
           "    root: info\n";
}

// In contrast to profileYaml, this profile brings its own URL, password and key, so it is a data
// source to judge and is counted with the pool files. The profile name also becomes part of the
// host, as in db-local.
QByteArray profileProperties(const KeySet& keys, const char* profile)
{
    return QByteArray("# ") + profile +
           "\n"
           "spring.datasource.url=jdbc:mysql://db-" +
           profile +
           ":3306/app\n"
           "spring.datasource.druid.password=" +
           keys.cipher +
           "\n"
           "spring.datasource.druid.filter.config.enabled=true\n"
           "spring.datasource.druid.connection-properties=config.decrypt=true;config.decrypt.key=" +
           keys.publicKey + "\n";
}

// The names here have no Spring prefix and are written in camel case. The config filter is turned
// on through the filters list alone.
QByteArray factoryProperties(const KeySet& keys)
{
    return "driverClassName=com.mysql.cj.jdbc.Driver\n"
           "url=jdbc:mysql://localhost:3306/app\n"
           "username=app\n"
           "password=" +
           keys.cipher +
           "\n"
           "filters=stat,config\n"
           "connectionProperties=config.decrypt=true;config.decrypt.key=" +
           keys.publicKey + "\n";
}

// The cipher and key go into the attributes unescaped, so the key set must hold no &, < or double
// quote. Base64 text has none of them.
QByteArray springXml(const KeySet& keys)
{
    return "<beans xmlns=\"http://www.springframework.org/schema/beans\">\n"
           "  <bean id=\"dataSource\" class=\"com.alibaba.druid.pool.DruidDataSource\">\n"
           "    <property name=\"url\" value=\"jdbc:mysql://localhost:3306/app\"/>\n"
           "    <property name=\"username\" value=\"app\"/>\n"
           "    <property name=\"password\" value=\"" +
           keys.cipher +
           "\"/>\n"
           "    <property name=\"filters\" value=\"stat,config\"/>\n"
           "    <property name=\"connectionProperties\" "
           "value=\"config.decrypt=true;config.decrypt.key=" +
           keys.publicKey +
           "\"/>\n"
           "  </bean>\n"
           "</beans>\n";
}

// The class name follows n, to match the Service file name that writeConfigTree gives it.
QByteArray javaSource(int module, int n)
{
    return "package com.example.m" + number(module) +
           ";\n\n"
           "public class Service" +
           number(n) +
           " {\n"
           "    public String name() {\n"
           "        return \"service-" +
           number(n) +
           "\";\n"
           "    }\n"
           "}\n";
}

} // namespace

ConfigTree writeConfigTree(const QString& root, int modules, const QString& keySetPath)
{
    const KeySet keys = readKeySet(keySetPath);
    ConfigTree tree;
    // Each of these four lambdas adds one to files and at most one to a narrower count, so no file
    // is counted under two roles. A module adds 6 pool, 4 tuning, 10 other and 5 skipped files, 25
    // in all. A change to the list below shifts the bounds measureCheckWalk tests against.
    const auto pool = [&](const QString& path, const QByteArray& content) {
        write(path, content);
        ++tree.files;
        ++tree.poolFiles;
    };
    const auto other = [&](const QString& path, const QByteArray& content) {
        write(path, content);
        ++tree.files;
    };
    // Reported only when named: read, but with no data source to judge.
    const auto tuning = [&](const QString& path, const QByteArray& content) {
        write(path, content);
        ++tree.files;
        ++tree.tuningFiles;
    };
    const auto skipped = [&](const QString& path, const QByteArray& content) {
        write(path, content);
        ++tree.files;
        ++tree.skippedFiles;
    };

    for (int module = 0; module < modules; ++module) {
        // Padded to at least three digits: module 7 becomes service-007, and module 1000 simply
        // takes four. The names inside the files stay unpadded, as in module-7.
        const QString base =
            root + QStringLiteral("/service-%1").arg(module, 3, 10, QLatin1Char('0'));
        const QString resources = base + QStringLiteral("/src/main/resources/");
        // Ten pool configurations, four of them profiles that only tune the pool.
        pool(resources + QStringLiteral("application.properties"), bootProperties(keys, module));
        pool(resources + QStringLiteral("application.yml"), bootYaml(keys, module));
        // These go through tuning, not pool, because profileYaml has no URL or password; counting
        // them as pool files would raise the minimum the walk must reach.
        for (const char* profile : {"dev", "test", "staging", "prod"})
            tuning(resources + QStringLiteral("application-%1.yml").arg(QLatin1String(profile)),
                   profileYaml(profile));
        for (const char* profile : {"local", "ci"})
            pool(resources +
                     QStringLiteral("application-%1.properties").arg(QLatin1String(profile)),
                 profileProperties(keys, profile));
        pool(resources + QStringLiteral("druid.properties"), factoryProperties(keys));
        pool(resources + QStringLiteral("spring/datasource.xml"), springXml(keys));
        // Ten files of the module that are not the pool's.
        for (int n = 0; n < 6; ++n)
            other(base + QStringLiteral("/src/main/java/com/example/Service%1.java").arg(n),
                  javaSource(module, n));
        other(resources + QStringLiteral("logback.xml"),
              "<configuration>\n  <root level=\"info\"/>\n</configuration>\n");
        other(resources + QStringLiteral("messages.properties"),
              "greeting=Hello\nfarewell=Goodbye\n");
        other(base + QStringLiteral("/pom.xml"),
              "<project>\n  <artifactId>service-" + number(module) + "</artifactId>\n</project>\n");
        other(base + QStringLiteral("/README.md"), "# service-" + number(module) + "\n");
        // Five in folders the walk skips, pool configurations among them.
        skipped(base + QStringLiteral("/target/classes/application.yml"), bootYaml(keys, module));
        // Counted only as skipped, although the same content under resources counts as tuning:
        // here the folder decides, not the content.
        skipped(base + QStringLiteral("/target/classes/application-dev.yml"), profileYaml("dev"));
        skipped(base + QStringLiteral("/build/resources/main/druid.properties"),
                factoryProperties(keys));
        skipped(base + QStringLiteral("/.idea/dataSources.xml"), springXml(keys));
        skipped(base + QStringLiteral("/node_modules/config/application.properties"),
                bootProperties(keys, module));
        // The YAML file of service-000 stands for the single-file case, so it is the same however
        // many modules there are. With no modules the path stays empty.
        if (module == 0)
            tree.oneFile = resources + QStringLiteral("application.yml");
    }
    return tree;
}
