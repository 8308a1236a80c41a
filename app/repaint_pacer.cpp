/*
 * Filters the window's UpdateRequest events. A request that comes at least an interval after the
 * last repaint passes through and restarts the clock. An earlier request is swallowed, and one
 * timer is set for the rest of the interval. When that timer fires, the pacer sends one
 * UpdateRequest itself. repainting_ marks the pacer's own repaints so that its filter lets them
 * through.
 */
#include "repaint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <cmath>

RepaintPacer::RepaintPacer(QWidget* window, std::chrono::milliseconds interval)
    : QObject(window), window_(window), interval_(interval) {
    window->installEventFilter(this);
}

std::chrono::milliseconds RepaintPacer::frameOf(const QWidget* window) {
    const QScreen* screen = window->screen();
    // Rates below 1 Hz count as unknown. For example, 144 Hz gives lround(6.94) = 7 ms.
    const double hertz = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
    return std::chrono::milliseconds(std::lround(1000.0 / hertz));
}

// Qt repaints a window when it receives an UpdateRequest: posted for update(), sent at once
// for repaint(). Whatever the repaint covers stays marked until it is made.
bool RepaintPacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest || repainting_)
        return false;
    const qint64 interval = interval_.count();
    // The first request, or one after a full interval, is let through, and any held-back timer is
    // cancelled.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= interval) {
        heldBack_.stop();
        sinceRepaint_.start();
        return false;
    }
    if (!heldBack_.isActive())
        heldBack_.start(int(interval - sinceRepaint_.elapsed()), Qt::PreciseTimer, this);
    return true;
}

void RepaintPacer::repaintNow() {
    heldBack_.stop();
    sinceRepaint_.start();
    repainting_ = true;
    window_->repaint();
    repainting_ = false;
}

void RepaintPacer::timerEvent(QTimerEvent* event) {
    // Timers other than heldBack_ go to the base class.
    if (event->timerId() != heldBack_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    heldBack_.stop();
    sinceRepaint_.start();
    repainting_ = true;
    QEvent request(QEvent::UpdateRequest);
    // Sent, not posted, so the repaint happens at once while repainting_ lets it pass the filter.
    QCoreApplication::sendEvent(window_, &request);
    repainting_ = false;
}
