#pragma once

#include <QString>

// The text with every line ended by LF: CR LF and a lone CR become LF, as Properties.load,
// YAML and XML all read them.
QString withLineFeeds(QString text);
