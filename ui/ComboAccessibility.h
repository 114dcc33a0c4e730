#pragma once

// Lets assistive technology hear a combo box by its caption (its accessible name) and then its
// current choice. On Linux and macOS Qt gives the current choice as the name too, so a screen
// reader never says what is being chosen. Applies to every QComboBox; one without an
// accessible name keeps its current choice as its name. Safe to call more than once.
void installComboAccessibility();
