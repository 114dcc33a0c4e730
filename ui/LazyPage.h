#pragma once

#include <QWidget>

// A tab page whose controls are made when it is first shown, or when the window first asks
// for its tab stops: most starts never open it, and its controls would cost every start
// memory and time.
class LazyPage : public QWidget
{
public:
    explicit LazyPage(QWidget* parent = nullptr);

protected:
    // Makes the controls, once.
    void ensureControls();
    // Shows the page's content, laid out at fixed places, in a frameless scroll area: it fills
    // the page and scrolls where it needs more room than the page has (its minimum size), as
    // on a small screen or with large fonts.
    void setScrolledContent(QWidget* content);
    void showEvent(QShowEvent* event) override;

private:
    virtual void createControls() = 0;

    bool m_made = false;
};
