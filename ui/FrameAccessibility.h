#pragma once

class QWidget;

// Lets assistive technology see a plain widget window as a frame, the role under which
// screen readers announce a window's title when it opens or gets the focus. Qt reports such
// windows as a client area otherwise. Applies to every window of the same class.
void reportAsFrame(QWidget* window);
