#pragma once

#include "CheckStop.h"
#include "ConfigFormat.h"
#include "SettingEntry.h"

#include <optional>

// The settings of the pool's data source in an XML text. For a Spring context: each
// <property> of the first DruidDataSource bean (value attribute, <value> element or p:
// attribute), and the <prop> entries of a <props> block as "name.key". For Tomcat: the
// attributes of the first <Resource> made by DruidDataSourceFactory. A Spring bean of the
// pool's ConfigFilter class adds the entry "proxyFilters.config". Nothing, with the reason in
// *error (a whole line for the user), when the XML is not well formed, nests elements past
// XmlNestingLimit or has no such data source, or when *stop asks it to give up.
std::optional<SettingEntries> xmlDataSourceEntries(const QString& text, ConfigFormat format,
                                                   QString* error, const CheckStop* stop = nullptr);

// The key xmlDataSourceEntries gives a ConfigFilter bean listed among the proxy filters.
inline constexpr char ConfigFilterBeanKey[] = "proxyFilters.config";
