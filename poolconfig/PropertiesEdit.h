#pragma once

#include "SettingsEditor.h"

#include <memory>

// A properties text's settings, by the logical lines Properties.load reads (continued lines,
// '=', ':' or blanks between key and value, \uXXXX): a value is rewritten from where the
// reader starts it to the end of its logical line, the key and separator as written; a
// setting added goes after the data source's last line; values are escaped as
// javaPropertiesValue writes them. Nothing, with the reason in *error, when Java would refuse
// the text, it passes SettingCountLimit or *stop asks to give up.
std::unique_ptr<SettingsEditor> propertiesEditor(const QString& text, QString* error,
                                                 const CheckStop* stop);
