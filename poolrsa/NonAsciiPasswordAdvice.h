#pragma once

#include <QString>

// The pool turns the decrypted bytes back into the password with its JVM's default charset:
// UTF-8 from JDK 18 on, before that the platform's unless Java is started with
// -Dfile.encoding=UTF-8. An ASCII password comes out the same either way; any other comes out
// garbled on such a JVM, and the database refuses it as a wrong password. These are the words
// the user is told this in, wherever it is told.

// In full, for the findings of a configuration check.
QString nonAsciiPasswordAdvice();

// In ASCII, for a line of the configuration's own comment, so that it reads the same in any
// file encoding. Without a closing full stop: each comment syntax ends it its own way.
QString nonAsciiPasswordComment();

// After a verified run, short enough for the status bar: the 配置 page's snippet has the rest.
QString nonAsciiPasswordStatus();
