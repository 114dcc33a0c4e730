/*
 * Builds the argument file's text in memory, one quoted argument to a line.
 */
#include "JavaArgumentFile.h"

QByteArray javaArgumentFile(const QStringList& arguments)
{
    QByteArray file;
    for (const QString& argument : arguments) {
        file += '"';
        // Working on bytes is enough: no byte of a multi-byte UTF-8 character equals a quote,
        // backslash or line end.
        for (const char c : argument.toUtf8()) {
            switch (c) {
            case '\\':
                file += "\\\\";
                break;
            case '"':
                file += "\\\"";
                break;
            case '\n':
                file += "\\n";
                break;
            case '\r':
                file += "\\r";
                break;
            default:
                file += c;
            }
        }
        file += "\"\n";
    }
    return file;
}
