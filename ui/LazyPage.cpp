#include "LazyPage.h"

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
