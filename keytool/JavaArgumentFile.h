#pragma once

#include <QByteArray>
#include <QStringList>

// The Java launcher (9 and later) reads further arguments from a file named as "@file". This
// writes the arguments in the launcher's syntax so that each comes back byte for byte: each is
// wrapped in double quotes, inside which the launcher removes the quotes, ends no argument at a
// blank or '#', and reads \\ \" \n \r as escapes; a bare line end would split or join lines.
// The text is UTF-8, which the child reads under the UTF-8 locale it is given.
QByteArray javaArgumentFile(const QStringList& arguments);
