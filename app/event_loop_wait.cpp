#include "event_loop_wait.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

void waitInEventLoop(const vorn::SocketWait& wait) {
    const auto type = wait.direction == vorn::SocketWait::Direction::Read ? QSocketNotifier::Read : QSocketNotifier::Write;
    // Neither needs a receiver: their firing alone ends the wait.
    QSocketNotifier ready(wait.fd, type);
    QTimer longest;
    longest.setSingleShot(true);
    longest.setTimerType(Qt::PreciseTimer);
    longest.start(wait.longest);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
