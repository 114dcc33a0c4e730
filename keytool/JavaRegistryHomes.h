#pragma once

#include <QStringList>

// Windows: the Java homes that installers recorded in the registry under each root key
// ("HKEY_LOCAL_MACHINE\SOFTWARE"), in its 64-bit view and then its 32-bit one: Oracle's and
// the JavaSoft keys others write too, Eclipse Adoptium's (and its earlier names'), Microsoft's
// and Azul's. Only read: a root or key that is missing is passed over, and none is made.
QStringList registryJavaHomes(const QStringList& roots);
