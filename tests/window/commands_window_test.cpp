/*
 * Drives the main window's command controls with real clicks and synthetic mouse events, then
 * checks what changed. SendMouse builds a QMouseEvent at a point in the target widget, maps that
 * point to a global position, and delivers the event at once, so its effects show on the next
 * line. Press can target any widget, but Move and Release always go to Image1, so a drag is a
 * press followed by moves reported to the picture. The quit and close tests start the real event
 * loop. A second timer ends that loop with code 1 if the window does not end it.
 */
#include <QMouseEvent>
#include <QTimer>

#include "window_fixture.h"

namespace {

// sendEvent delivers without queuing. The cause button and the held mask are separate arguments
// because a release reports the button that went up while the held mask is already empty.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class CommandsWindowTest : public WindowTest {
protected:
    // A fresh press reports its own button as both the cause and the only held button.
    void Press(QWidget* on, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        SendMouse(on, QEvent::MouseButtonPress, at, button, button);
    }
    // A move has no cause button, only a held mask. The right-button drag test passes its own mask
    // instead of the left-button default.
    void Move(QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
        SendMouse(window->Image1, QEvent::MouseMove, at, Qt::NoButton, held);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        SendMouse(window->Image1, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
};

// The bars and the track label are given values first, so the test can show that Clear empties
// Memo1 and leaves them alone, both on a full list and on an empty one.
TEST_F(CommandsWindowTest, ClearListEmptiesTheListOnly) {
    AppendLines(*window->Memo1, {"http://a.test/1.mp3", "http://a.test/2.mp3"});
    window->pbTrack->setValue(40);
    window->pbDir->setValue(60);
    window->trkLabel->setText("Current Track: /x/1.mp3");

    window->btnClear->click();
    window->btnClear->click();  // on an empty list too

    EXPECT_EQ(window->Memo1->count(), 0);
    EXPECT_EQ(window->pbTrack->value(), 40);
    EXPECT_EQ(window->pbDir->value(), 60);
    EXPECT_EQ(window->trkLabel->text(), "Current Track: /x/1.mp3");
}

TEST_F(CommandsWindowTest, QuitEndsTheEventLoopWithoutAQuestion) {
    AppendLines(*window->Memo1, {"http://a.test/unsaved.mp3"});
    bool stillRunning = false;
    // The click is queued so that it runs only once exec has started. An exit code of 0 then comes
    // from the quit, not from the five-second fallback, which exits with 1.
    QTimer::singleShot(0, window.get(), [&] { window->btnQuit->click(); });
    QTimer::singleShot(5000, qApp, [&] { stillRunning = true; QCoreApplication::exit(1); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(stillRunning);
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(CommandsWindowTest, ClosingTheWindowEndsTheEventLoopToo) {
    bool stillRunning = false;
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    QTimer::singleShot(5000, qApp, [&] { stillRunning = true; QCoreApplication::exit(1); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(stillRunning);
}

TEST_F(CommandsWindowTest, LinkLabelOpensTheMakersPageEveryTime) {
    const QPoint inside = window->Label3->rect().center();
    for (int click = 0; click < 2; ++click) {
        Press(window->Label3, inside);
        // The release goes to Label3 directly because the fixture's Release always targets Image1.
        SendMouse(window->Label3, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    }
    // Two identical entries show that every click opens the address, not only the first.
    EXPECT_EQ(dialogs->openedAddresses,
              QStringList(2, "https://oxblen.net/asp/musicsearch.asp?referral=vorn1"));
}

// Each move shifts the window by the pointer's offset from the press point. Pressing at (20,30)
// and moving to (25,30) gives (5,0). Moving to (20,22) adds (0,-8), giving (5,-8). Moving back to
// (20,30) adds nothing.
TEST_F(CommandsWindowTest, DraggingThePictureMovesTheWindowByThePointersTravel) {
    window->move(100, 100);
    const QPoint start = window->pos();

    Move({50, 50});  // no press yet
    EXPECT_EQ(window->pos(), start);

    Press(window->Image1, {20, 30});
    Move({25, 30});  // horizontal only
    EXPECT_EQ(window->pos(), start + QPoint(5, 0));
    Move({20, 22});  // the press point is under the pointer again: measured from the new place
    EXPECT_EQ(window->pos(), start + QPoint(5, -8));
    Move({20, 30});  // zero move
    EXPECT_EQ(window->pos(), start + QPoint(5, -8));

    Release({20, 30});
    Move({90, 90});
    EXPECT_EQ(window->pos(), start + QPoint(5, -8));
    EXPECT_FALSE(IsDragging);
}

TEST_F(CommandsWindowTest, AnyButtonDragsButAPressOnAButtonDoesNot) {
    window->move(100, 100);
    // After a press on a push button, moves sent to the picture must neither move the window nor
    // start a drag.
    Press(window->btnURL, {5, 5});
    Move({40, 40});
    EXPECT_EQ(window->pos(), QPoint(100, 100));
    EXPECT_FALSE(IsDragging);

    // A right-button press at (10,10) and a move to (13,14) shift the window by (3,4), from
    // (100,100) to (103,104).
    Press(window->Image1, {10, 10}, Qt::RightButton);
    Move({13, 14}, Qt::RightButton);
    EXPECT_EQ(window->pos(), QPoint(103, 104));
    Release({13, 14}, Qt::RightButton);
    EXPECT_FALSE(IsDragging);
}
