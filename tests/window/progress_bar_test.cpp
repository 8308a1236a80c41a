#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <vector>

#include "picture_box.h"
#include "progress_bar.h"
#include "repaint_pacer.h"

namespace {

// A picture in which every pixel differs from its neighbours, so that a backdrop taken from
// the wrong place shows.
QPixmap BusyPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * 13) % 256, (y * 29 + x) % 256));
    }
    return QPixmap::fromImage(image);
}

// A picture with a bar over it, as in the main window.
struct Scene {
    QWidget parent;
    PictureBox* picture = new PictureBox(&parent);
    ProgressBar* bar = new ProgressBar(&parent);

    Scene() {
        parent.resize(220, 60);
        picture->setGeometry(0, 0, 220, 60);
        picture->setPixmap(BusyPicture({220, 60}));
        bar->setGeometry(13, 17, 180, 25);
        bar->setTextVisible(false);
    }
};

// Records the value a bar shows each time it is painted.
struct PaintLog : QObject {
    std::vector<int> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.push_back(static_cast<ProgressBar*>(watched)->value());
        return false;
    }
};

struct BarCase {
    int minimum, maximum, value;
    bool enabled;
};

}  // namespace

TEST(ProgressBarTest, BarPaintingItsBackdropLooksLikeABarOverThePicture) {
    Scene plain, backed;
    backed.bar->setBackdrop(backed.picture);
    plain.parent.show();
    backed.parent.show();
    QApplication::processEvents();

    // One pair of bars through every case, so that what a bar keeps between paints is used.
    const BarCase cases[] = {
        {0, 100, 0, true},  {0, 100, 1, true},   {0, 100, 50, true}, {0, 100, 99, true},
        {0, 100, 100, true}, {0, 0, 0, true},    {0, 7, 3, true},    {0, 100, 50, false},
        {0, 100, 100, false}, {0, 2000, 1999, true},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.minimum << ".." << c.maximum << ", value " << c.value
                                        << (c.enabled ? "" : ", disabled"));
        for (Scene* scene : {&plain, &backed}) {
            scene->bar->setEnabled(c.enabled);
            scene->bar->setRange(c.minimum, c.maximum);
            scene->bar->setValue(c.value);
        }
        const QImage expected = plain.parent.grab().toImage();
        const QImage shown = backed.parent.grab().toImage();
        EXPECT_TRUE(shown == expected);
    }
}

// A bar that paints its backdrop shows every new value, also one that moves the fill by less
// than a chunk (its paint is its own, so QProgressBar never learns what it painted last); and
// the value is painted with the window's next paint, which the window's pacer may hold back.
TEST(ProgressBarTest, NewValueIsPaintedWithTheWindowsNextPaint) {
    Scene scene;
    scene.bar->setBackdrop(scene.picture);
    scene.parent.show();
    QApplication::processEvents();
    PaintLog log;
    scene.bar->installEventFilter(&log);

    scene.bar->setValue(40);
    QApplication::processEvents();
    log.painted.clear();
    scene.bar->setValue(41);
    QApplication::processEvents();
    EXPECT_EQ(log.painted, std::vector<int>{41});

    RepaintPacer pacer(&scene.parent, std::chrono::hours(1));
    pacer.repaintNow();
    log.painted.clear();
    scene.bar->setValue(90);
    QApplication::processEvents();
    EXPECT_TRUE(log.painted.empty()) << "painted before the window's next paint";
    pacer.repaintNow();
    ASSERT_FALSE(log.painted.empty());
    EXPECT_EQ(log.painted.back(), 90);
}

// Only the painting waits: whoever reads the bar as a QProgressBar, or listens to it, has the
// new value at once.
TEST(ProgressBarTest, ValueSetIsQProgressBarsValueAtOnce) {
    Scene scene;
    scene.bar->setBackdrop(scene.picture);
    scene.parent.show();
    QApplication::processEvents();
    QProgressBar* plain = scene.bar;
    std::vector<int> announced;
    QObject::connect(plain, &QProgressBar::valueChanged, [&announced](int value) { announced.push_back(value); });

    scene.bar->setValue(40);
    EXPECT_EQ(plain->value(), 40);
    EXPECT_EQ(announced, std::vector<int>{40});
}

// The bar leaves a hidden text unformatted; what it tells the accessibility layer (a screen
// reader) is still what a plain bar tells.
TEST(ProgressBarTest, HiddenTextIsEmptyButTheAccessibleValueIsAPlainBars) {
    QWidget parent;
    ProgressBar* bar = new ProgressBar(&parent);
    QProgressBar* plain = new QProgressBar(&parent);
    parent.show();
    for (const bool textVisible : {false, true}) {
        SCOPED_TRACE(textVisible ? "text shown" : "text hidden");
        for (QProgressBar* each : {static_cast<QProgressBar*>(bar), plain}) {
            each->setRange(0, 200);
            each->setValue(84);
            each->setTextVisible(textVisible);
        }
        EXPECT_EQ(bar->text(), textVisible ? plain->text() : QString());
        const auto valueOf = [](QProgressBar* each) {
            return QAccessible::queryAccessibleInterface(each)->text(QAccessible::Value);
        };
        EXPECT_EQ(valueOf(bar), valueOf(plain));
        EXPECT_FALSE(valueOf(bar).isEmpty());
    }
}
