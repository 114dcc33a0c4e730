#pragma once

#include "CheckStop.h"
#include "JavaProperties.h"

#include <QByteArray>

#include <optional>

// The entries of an XML properties document, read as java.util.Properties.loadFromXML reads it
// (the JDK's own handler, PropertiesDefaultHandler): the DOCTYPE naming properties.dtd
// (http://java.sun.com/dtd/properties.dtd) is required and no internal subset is allowed; the
// root is <properties>; inside it, elements whose names the JDK's "comment, entry" holds, at
// most one <comment>, and <entry key="…">, whose text up to the next end tag is the value (a
// nested entry takes over the text gathered so far, as in the JDK). The bytes' encoding is
// the document's own (declared or by its byte order mark); an undeclared entity reads as
// nothing, as the JDK's parser reads it. As in Java the last entry of a key wins; the list
// keeps them all in order. Nothing, with the reason in *error (a phrase for the user), where
// loadFromXML throws, past SettingCountLimit entries, or when *stop asks it to give up.
// Reading takes no stack deeper than its text's nesting can choose: QXmlStreamReader keeps
// its open elements on the heap, and this keeps none.
std::optional<PropertyEntries> loadXmlProperties(const QByteArray& bytes, QString* error,
                                                 const CheckStop* stop = nullptr);
