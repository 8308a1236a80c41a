/*
 * Keeps the event loop running during a wait. Both the socket notifier and a single-shot timer set
 * one local flag, and events are processed until either one fires.
 */
#include "event_loop_wait.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

void waitInEventLoop(const vorn::SocketWait& wait) {
    const auto type = wait.direction == vorn::SocketWait::Direction::Read ? QSocketNotifier::Read : QSocketNotifier::Write;
    QSocketNotifier ready(wait.fd, type);
    QTimer longest;
    longest.setSingleShot(true);
    longest.setTimerType(Qt::PreciseTimer);
    bool over = false;
    QObject::connect(&ready, &QSocketNotifier::activated, [&over] { over = true; });
    QObject::connect(&longest, &QTimer::timeout, [&over] { over = true; });
    longest.start(wait.longest);
    // WaitForMoreEvents sleeps until an event arrives, so the loop does not spin while it waits.
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
