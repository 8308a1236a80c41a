/*
 * Works out the top-left corner that centres a window on a screen while keeping it inside that
 * screen's usable area. desktopCentre does only the arithmetic from three rectangles.
 * desktopCentreFor chooses the reference screen and the work area from what Qt reports, then
 * passes them on.
 */
#include "desktop_centre.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QPoint desktopCentre(const QRect& reference, const QRect& workArea, const QSize& size) {
    // For example, a 1920x1080 reference at 0,0 and an 800x600 window give left 560 and top 240.
    int left = reference.left() + (reference.width() - size.width()) / 2;
    int top = reference.top() + (reference.height() - size.height()) / 2;
    // Left plus width is one past the last pixel, unlike QRect::right(), which is one less.
    const int workRight = workArea.left() + workArea.width();
    const int workBottom = workArea.top() + workArea.height();
    // The right-edge limit is applied first and the left edge wins. A 1200 wide window in a 1000
    // wide work area at 0 gives min(left, -200), then max(0, …) = 0.
    left = std::max(workArea.left(), std::min(left, workRight - size.width()));
    top = std::max(workArea.top(), std::min(top, workBottom - size.height()));
    return {left, top};
}

QPoint desktopCentreFor(const QSize& size) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return {0, 0};
    const QWidget* active = QApplication::activeWindow();
    QScreen* referenceScreen = active ? active->screen() : QGuiApplication::primaryScreen();
    // With one screen the virtual geometry is used; with several, only the chosen screen's own
    // geometry.
    const QRect reference = screens.size() == 1 ? referenceScreen->virtualGeometry() : referenceScreen->geometry();

    QScreen* workScreen = referenceScreen;
    // Without an active window, the work area comes from the screen holding the reference centre,
    // or from the reference screen when none does.
    if (!active) {
        if (QScreen* holder = QGuiApplication::screenAt(reference.center()))
            workScreen = holder;
    }
    return desktopCentre(reference, workScreen->availableGeometry(), size);
}
