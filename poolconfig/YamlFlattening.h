#pragma once

#include "SettingEntry.h"
#include "YamlBootDifference.h"
#include "YamlConstruction.h"

// Appends one built document's settings as Spring Boot's loader flattens them (YamlProcessor's
// asMap and buildFlattenedMap): nested keys joined with '.', or without it before a key that
// starts with '[' (a[b]); a key that is not text in brackets ([1], m[true], [16]); list items
// as [n]; a document that is not a map under "document". Within the document the later of two
// equal names wins, in the first one's place. Its own work list: no recursion as deep as the
// aliases lead. False with a line in *error where Spring Boot refuses the document (a key it cannot
// take) or past a bound.
bool flattenYamlDocument(const YamlDocument& document, YamlObjects& objects, YamlReadWork* work,
                         SettingEntries* entries, YamlBootDifferences* differences, QString* error);
