#pragma once

// The check page's text area (CheckTextEdit) as assistive technology meets it: read as any plain
// text editor is read, while the text it writes (inserted, replaced, deleted, or set as the
// value) arrives the way a paste does, through CheckTextEdit::replaceRange(), so that a very long
// text is held rather than laid out. Qt's own interface for plain text editors would put such a
// text into the document directly, where laying out a line of a megabyte froze the window.
//
// Qt's interface is not public and cannot be extended, so this one stands in for it whole; its
// reading follows Qt's, and where Qt's gives nothing for a plain text editor (the screen position
// of a character, the character at a point) it gives the real answer.
//
// Installs the factory that makes the interface for every CheckTextEdit; calling it again changes
// nothing.
void installCheckTextAccessibility();
