#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <memory>
#include <vector>

#include "repaint_pacer.h"

using namespace std::chrono_literals;

namespace {

// A child that records the value it shows each time it is painted.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    int value = 0;
    std::vector<int> painted;

protected:
    void paintEvent(QPaintEvent*) override { painted.push_back(value); }
};

class RepaintPacerTest : public ::testing::Test {
protected:
    // Shows the window, its repaints paced to one per `interval`, and waits for its first paint.
    void Open(std::chrono::milliseconds interval) {
        window.resize(100, 50);
        probe = new Probe(&window);
        probe->resize(100, 50);
        new RepaintPacer(&window, interval);
        window.show();
        WaitFor([&] { return window.windowHandle()->isExposed() && !probe->painted.empty(); });
    }

    // Handles events until `done` holds, for at most a few seconds.
    template <typename Done>
    bool WaitFor(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    void ShowValue(int value) {
        probe->value = value;
        probe->update();
        QApplication::processEvents();
    }

    QWidget window;
    Probe* probe = nullptr;
};

}  // namespace

TEST_F(RepaintPacerTest, RepaintsAskedForWithinTheIntervalWait) {
    Open(1h);
    ShowValue(2);
    probe->value = 3;
    probe->repaint();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    EXPECT_EQ(probe->painted.back(), 0) << "only the first paint, on showing, is made";
}

TEST_F(RepaintPacerTest, HeldBackRepaintShowsTheLatestState) {
    Open(20ms);
    ShowValue(1);
    ShowValue(2);
    ShowValue(3);

    EXPECT_TRUE(WaitFor([&] { return probe->painted.back() == 3; }))
        << "last painted " << probe->painted.back();
}
