#pragma once

#include <QString>

// Figure 7's folder: what kestrune-check meets in a repository of many modules. Every
// module has the pool's configuration in each form it is written in (Spring Boot properties
// and YAML with profiles, a DruidDataSourceFactory properties file, a Spring XML bean), the
// sources and other files a module holds besides, and build output, .idea and node_modules,
// which the walk must skip.
struct ConfigTree
{
    int files = 0;        // every file written
    int poolFiles = 0;    // those a walk is to check: pool configurations outside skipped folders
    int tuningFiles = 0;  // profiles that only tune the pool: no data source, so not reported
    int skippedFiles = 0; // those in folders a walk skips
    QString oneFile;      // a single module's application.yml, a whole data source
};

// Writes the tree under root (which must exist and be empty), modules × 25 files, with the
// public key and encrypted password of the key set in keySetPath (publicKey:, password:
// lines), so that every data source decrypts as in a real project.
ConfigTree writeConfigTree(const QString& root, int modules, const QString& keySetPath);
