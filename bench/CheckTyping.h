#pragma once

#include "BenchSupport.h"

struct TypingSamples
{
    // Milliseconds from a key press posted to the paste area until its viewport has been drawn
    // with the new character: a = the 检查 page of a TForm1, its check running in the pauses
    // between keys; b = a plain QPlainTextEdit of the same size, font and wrapping with the
    // same text, checking nothing.
    PairedSamples ms;
    double textMiB = 0;
};

// Figure 6: typing at the end of a 1 MiB configuration on the 检查 page. Every key press
// follows a pause longer than the typing pause, so that a check of the whole text is running
// in the background when the next key comes.
TypingSamples measureCheckTyping(int pairs);

struct PasteFigures
{
    double pasteMs = 0;      // the paste, from the key press until it returned
    double worstDelayMs = 0; // the longest any event waited in the 3 s after it
};

// Pasting the text into the 检查 page's empty paste area with Ctrl+V, as from the clipboard.
PasteFigures measureCheckPaste(const QString& text);

// The texts pasted: 1 MiB of short lines (edited in place), one line of 1 MiB, and 8 MB of
// short lines.
QString oneMegabyte();
QString oneLongLine();
QString eightMegabytes();
