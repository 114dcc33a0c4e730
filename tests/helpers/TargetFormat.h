/*
 * Turns a pool target into its configuration format through one switch, where the two properties
 * targets share a case and a result.
 */
#pragma once

#include "ConfigFormat.h"
#include "PoolConfiguration.h"

// The format the 检查 page reads a target's configuration in.
inline ConfigFormat targetFormat(PoolTarget target)
{
    switch (target) {
    case PoolTarget::SpringBootProperties:
    case PoolTarget::DruidProperties:
        return ConfigFormat::Properties;
    case PoolTarget::SpringBootYaml:
        return ConfigFormat::Yaml;
    case PoolTarget::SpringXmlBean:
        return ConfigFormat::SpringXml;
    case PoolTarget::TomcatJndiResource:
        return ConfigFormat::TomcatXml;
    }
    // Reached only by a value that matches no case.
    return ConfigFormat::Properties;
}
