/*
 * Keeps a shadow shape behind the panel's other children and sets its geometry to the panel's full
 * rectangle on each resize.
 */
#include "ui/containers/TQUORShadowPanel.h"

TQUORShadowPanel::TQUORShadowPanel(QWidget* pParent)
    : QWidget(pParent), fShadowShape(new TQUORShadowShape(this))
{
    fShadowShape->lower();
}

void TQUORShadowPanel::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    fShadowShape->setGeometry(rect());
}
