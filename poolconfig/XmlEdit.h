#pragma once

#include "SettingsEditor.h"

#include <memory>

// The pool's data sources in an XML text: each DruidDataSource <bean> of a Spring context (by
// its id), each <Resource> made by DruidDataSourceFactory in a Tomcat context (by its name).
// Nothing, with the reason in *error, when the XML is not well formed or nests past
// XmlNestingLimit, or when *stop asks to give up.
std::optional<QList<ConfigDataSource>> xmlDataSources(const QString& text, ConfigFormat format,
                                                      QString* error, const CheckStop* stop);

// The settings of the data source at index, edited in the text as written: a bean's
// <property name="…" value="…"/> or <property name="…"><value>…</value></property>, a
// Resource's attributes. A setting added goes beside the others, indented like them; values
// are escaped as xmlEscaped writes them.
std::unique_ptr<SettingsEditor> xmlEditor(const QString& text, ConfigFormat format, int index,
                                          QString* error, const CheckStop* stop);
