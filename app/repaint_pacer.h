#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>

class QWidget;

// Lets a top-level window repaint at most once per `interval`: a repaint asked for sooner is
// held back and made when the interval is up, then showing the state of that moment. Nothing
// else of the window is delayed; its events are handled as before.
class RepaintPacer : public QObject {
public:
    RepaintPacer(QWidget* window, std::chrono::milliseconds interval);

    std::chrono::milliseconds interval() const { return interval_; }
    // Takes effect from the next repaint asked for; one already held back keeps its time.
    void setInterval(std::chrono::milliseconds interval) { interval_ = interval; }

    // Repaints the whole window at once, even within the interval: the last picture before a
    // stretch in which the window handles no events.
    void repaintNow();

    // One refresh of the window's screen, or of a 60 Hz screen where the screen does not tell.
    static std::chrono::milliseconds frameOf(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* window_;
    std::chrono::milliseconds interval_;
    QElapsedTimer sinceRepaint_;
    QBasicTimer heldBack_;
    bool repainting_ = false;
};
