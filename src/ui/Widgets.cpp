#include "ui/Widgets.h"

#include <QFrame>
#include <QLabel>

namespace Widgets {

QLabel* plainLabel(const QString& text, const QFont& font, LabelStyle style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    if (style.secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (style.wraps)
        label->setWordWrap(true);
    return label;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace Widgets
