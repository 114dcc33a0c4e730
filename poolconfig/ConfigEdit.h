#pragma once

#include "CheckStop.h"
#include "ConfigFormat.h"
#include "KeyPlace.h"

#include <QList>
#include <QString>

// Puts a generated set of values into an existing configuration text in place: only the
// pool's password, connection properties and config filter switch change; every other byte of
// the text stays (comments, order, indentation, quoting, blank lines, line ends). YAML is
// edited at the positions libyaml reports, never dumped from a tree; properties by the logical
// lines Properties.load reads (continuations included); XML in the attribute or element text.

// What goes into the file: the public key and encrypted password of a verified set, and where
// the key goes (KeyPlace.h; separateFile for KeyPlace::SeparateFile). The private key never.
struct ConfigEditValues
{
    QString publicKey;
    QString encryptedPassword;
    KeyPlace place = KeyPlace::ConfigFile;
    QString separateFile;
};

// A data source the text configures, for the user to pick when there are several: its name as
// the user knows it (spring.datasource.druid, spring.datasource.dynamic.datasource.master,
// the bean's id, the Resource's name) and where it starts (a 1-based line).
struct ConfigDataSource
{
    QString name;
    int line = 0;
};

// The data sources of the pool in the text, in the text's order. Empty, with the reason in
// *error, when the text cannot be read in that format or configures none.
QList<ConfigDataSource> configDataSources(const QString& text, ConfigFormat format, QString* error,
                                          const CheckStop* stop = nullptr);

// One line of the text that changes, for the preview: its 1-based number in the old text
// (0 for a line added) and in the new (0 for a line removed), and both versions without
// their line ends.
struct ConfigLineChange
{
    int oldLine = 0;
    int newLine = 0;
    QString oldText;
    QString newText;
};

struct ConfigEdit
{
    QString text;                    // the whole new text; empty when it cannot be made
    QList<ConfigLineChange> changes; // in the text's order
    QString problem;                 // why not, for the user
};

// The text with the values put into the data source at dataSourceIndex of configDataSources:
// the password set to the cipher (or removed where the separate file holds it), the
// connection properties to config.decrypt=true and the key as the place says (other
// connection properties kept), the config filter on (filter.config.enabled for the starter,
// config added to filters already listed, keeping stat,wall). A setting that is missing is
// added where it belongs, indented like its neighbours. The text's line ends are kept; a new
// line takes the text's.
//
// The password edited is the one the pool takes: for the starter spring.datasource.password
// when the druid one is missing (which the starter falls back to), and a password among the
// connection properties goes with the old decrypt settings. With the separate file the
// password is taken out of the text (its line, element or attribute; emptied inside a YAML
// flow map): the file's password wins anyway, and no plain one is left behind. The starter's
// switch stays off where its filters already list config, which would make a second config
// filter decrypt the password again. dynamic-datasource binds its connection-properties as a
// Properties, so there they are written as a map, one entry a line; a text there gives a
// problem instead. The starter's connect-properties map is edited in place when no
// connection-properties text (which would replace it whole) is given.
ConfigEdit editConfiguration(const QString& text, ConfigFormat format, int dataSourceIndex,
                             const ConfigEditValues& values, const CheckStop* stop = nullptr);
