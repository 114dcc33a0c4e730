#pragma once

#include <QString>
#include <QStringList>

// Quoting for the argument part of a Windows command line, by the rules the Microsoft C
// run-time uses to split it back into argv: a run of backslashes is literal unless it
// precedes a double quote, where each backslash is doubled and the quote escaped.
//
// Every argument is wrapped in quotes, even a plain one: the Java launcher on Windows
// expands an unquoted * or ? in a program argument as a file pattern.
QString quoteWindowsArgument(const QString& argument);

// The arguments quoted and joined by single spaces.
QString joinWindowsArguments(const QStringList& arguments);
