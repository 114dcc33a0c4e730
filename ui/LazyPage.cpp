#include "LazyPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

LazyPage::LazyPage(QWidget* parent) : QWidget(parent)
{
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
}

void LazyPage::ensureControls()
{
    if (m_made)
        return;
    m_made = true;
    createControls();
}

void LazyPage::setScrolledContent(QWidget* content)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page's own background shows through, as without the scroll area.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    // Its controls take the focus, not the area; Tab to one out of sight scrolls to it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    layout()->addWidget(scroll);
}

void LazyPage::showEvent(QShowEvent* event)
{
    if (!m_made) {
        ensureControls();
        // Made after Qt showed the page's children: shown here, and laid out before the first
        // paint.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->show();
        layout()->activate();
    }
    QWidget::showEvent(event);
}
