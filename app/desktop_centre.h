#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of `size` goes: centred on `reference`, then moved inside `workArea`
// (its left or top edge on the work area's edge when it is larger).
QPoint desktopCentre(const QRect& reference, const QRect& workArea, const QSize& size);

// The same for a real window, from the screens Qt reports.
QPoint desktopCentreFor(const QSize& size);
