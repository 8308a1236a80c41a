#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>

#include "link_list.h"

namespace {

class LinkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(872, 211);
        list.show();
        QApplication::processEvents();
    }

    void Settle() {
        list.repaint();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // The horizontal scroll range lets the person reach the end of `line`.
    bool CanScrollToTheEndOf(const QString& line) {
        const int reach = list.horizontalScrollBar()->maximum() + list.viewport()->width();
        return reach >= QFontMetrics(list.font()).horizontalAdvance(line);
    }

    LinkList list;
};

}  // namespace

TEST_F(LinkListTest, AppendsAfterWhatItHoldsAndClears) {
    list.appendLines({"http://a.test/1.mp3", "http://a.test/2.mp3"});
    list.appendLines({});
    list.appendLines({"http://a.test/1.mp3"});
    EXPECT_EQ(list.lines(), (QStringList{"http://a.test/1.mp3", "http://a.test/2.mp3", "http://a.test/1.mp3"}));

    list.clear();
    EXPECT_EQ(list.count(), 0);
    Settle();
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

TEST_F(LinkListTest, CopiesTheSelectedLinesInListOrder) {
    list.appendLines({"one", "two", "three"});
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&list, &copy);

    EXPECT_EQ(QApplication::clipboard()->text(), "one\nthree");
}

TEST_F(LinkListTest, EveryLineCanBeScrolledIntoViewSideways) {
    const QString longest = "http://a.test/" + QString(300, u'i') + ".mp3";
    const QString widest = "http://a.test/" + QString(200, u'W') + ".mp3";  // wider, but fewer characters
    QStringList lines(100, longest);
    lines.insert(50, widest);
    list.appendLines(lines);
    Settle();
    EXPECT_TRUE(CanScrollToTheEndOf(longest));

    list.scrollTo(list.model()->index(50, 0));
    Settle();
    EXPECT_TRUE(CanScrollToTheEndOf(widest));
}
