/*
 * Shows the banner's content with fixed sample values, passed through the same translation as
 * other displayed texts.
 */
#include "devtools/HUDPreview.h"

#include "core/Localized.h"
#include "ui/HUDContent.h"

#include <QVBoxLayout>

HUDPreview::HUDPreview(QWidget* parent)
    : QWidget(parent)
    , m_content(new HUDContent(localized(QStringLiteral("%@ mode is on"), QStringLiteral("Coding")),
                               localized(QStringLiteral("%d apps arranged · %d hidden"), qint64(3), qint64(2)), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The widget follows the layout's size hint, content plus margins, and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_content);
}
