#pragma once

#include <QString>

// The kinds of configuration the check reads.
enum class ConfigFormat
{
    Properties, // application.properties or a DruidDataSourceFactory properties file
    Yaml,       // application.yml / .yaml
    SpringXml,  // a Spring XML context with a DruidDataSource bean
    TomcatXml,  // a Tomcat context with a <Resource>
};

// Which format the text is in. The file's name decides when it has a telling suffix; otherwise
// the text itself, its lines of JVM options left out (JvmOptionLines.h): XML starts with '<',
// YAML has nested blocks, lists or document markers, and anything else is read as properties.
ConfigFormat detectConfigFormat(const QString& text, const QString& fileName = {});
