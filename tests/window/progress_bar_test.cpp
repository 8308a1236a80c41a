#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <vector>

#include "picture_box.h"
#include "progress_bar.h"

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

TEST(ProgressBarTest, NewValueIsPaintedWithTheWindowsNextPaintNotAtOnce) {
    Scene scene;
    scene.bar->setBackdrop(scene.picture);
    scene.parent.show();
    QApplication::processEvents();
    PaintLog log;
    scene.bar->installEventFilter(&log);

    scene.bar->setValue(40);
    EXPECT_TRUE(log.painted.empty());

    QApplication::processEvents();
    ASSERT_FALSE(log.painted.empty());
    EXPECT_EQ(log.painted.back(), 40);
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

namespace {

// What follows a value of 70 before the bar is painted.
enum class Change { Nothing, MaximumBelow, MinimumAbove, RangeAround, EmptyRange, Reset, ValueOutOfRange, Hidden };

// Called with the bar's own type: ProgressBar's setters hide QProgressBar's.
template <typename Bar>
void Apply(Change change, Bar* bar) {
    switch (change) {
    case Change::Nothing: break;
    case Change::MaximumBelow: bar->setMaximum(40); break;
    case Change::MinimumAbove: bar->setMinimum(90); break;
    case Change::RangeAround: bar->setRange(10, 80); break;
    case Change::EmptyRange: bar->setRange(0, 0); break;
    case Change::Reset: bar->reset(); break;
    case Change::ValueOutOfRange: bar->setValue(120); break;
    case Change::Hidden: bar->hide(); break;
    }
}

}  // namespace

// A value held back for the next paint ends where a plain bar's value ends, whatever changes
// of the range come before that paint, and reaches QProgressBar with the paint, or when the
// bar is hidden and gets no paint.
TEST(ProgressBarTest, ValueHeldBackForThePaintEndsAsAPlainBarsValue) {
    const Change changes[] = {Change::Nothing,    Change::MaximumBelow, Change::MinimumAbove,    Change::RangeAround,
                              Change::EmptyRange, Change::Reset,        Change::ValueOutOfRange, Change::Hidden};
    for (const Change change : changes) {
        SCOPED_TRACE(testing::Message() << "change " << int(change));
        Scene scene;
        QProgressBar plain;
        scene.bar->setBackdrop(scene.picture);
        scene.parent.show();
        QApplication::processEvents();

        scene.bar->setValue(70);
        plain.setValue(70);
        Apply(change, scene.bar);
        Apply(change, &plain);
        EXPECT_EQ(scene.bar->value(), plain.value());

        QApplication::processEvents();
        EXPECT_EQ(scene.bar->value(), plain.value());
        EXPECT_EQ(static_cast<QProgressBar*>(scene.bar)->value(), plain.value());
    }
}
