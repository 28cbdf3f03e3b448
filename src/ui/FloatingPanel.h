#pragma once

#include <QPainterPath>
#include <QString>
#include <Qt>

#include <memory>

class QSize;
class QWidget;

// The program's floating panels (the banner, the switcher) are bare top-level widgets whose
// content draws a rounded card on a see-through window. Main thread only.
namespace FloatingPanel {

// A frameless tool window that stays above the others, with a translucent background, named
// `objectName`; `flags` are added to those. Nothing is shown yet and no native window made.
std::unique_ptr<QWidget> create(const QString& objectName, Qt::WindowFlags flags = {});

// Fits the panel to its card: without a compositor the translucent corners would show as
// black, so a mask from `shape` (asked for the panel's current size) cuts them off; with one
// any earlier mask is cleared. Call again after a resize.
void fitShape(QWidget& panel, bool compositing, QPainterPath (*shape)(const QSize&));

} // namespace FloatingPanel
