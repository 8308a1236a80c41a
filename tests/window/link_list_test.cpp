/*
 * Tests the LinkList view through its own API, its item model and its selection model: appending
 * blocks of links, clearing, copying the selection with Ctrl+C, the sideways scroll range, how an
 * over-long row is shown, and appends that run out of memory. The fixture shows one list at the
 * size the main window gives it. Settle is called before reading scroll bar ranges so that they
 * match the latest rows. The memory test builds its own lists while a ScarceMemory makes the
 * default memory resource fail after a set number of allocations.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>

#include "link_list.h"
#include "link_list_lines.h"
#include "scarce_memory.h"

namespace {

class LinkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(872, 211);
        list.show();
        // Lets the show take effect before any test reads the geometry.
        QApplication::processEvents();
    }

    // Two event passes, so that events posted while the first pass is handled are handled too.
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
    AppendLines(list, {"http://a.test/1.mp3", "http://a.test/2.mp3"});
    // An empty block adds no rows, and the repeated link in the next block is kept as a row of its
    // own.
    AppendLines(list, {});
    AppendLines(list, {"http://a.test/1.mp3"});
    EXPECT_EQ(LinesOf(list), (QStringList{"http://a.test/1.mp3", "http://a.test/2.mp3", "http://a.test/1.mp3"}));

    list.clear();
    EXPECT_EQ(list.count(), 0);
    Settle();
    // With no rows left, the sideways range collapses to nothing.
    EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
}

TEST_F(LinkListTest, CopiesTheSelectedLinesInListOrder) {
    AppendLines(list, {"one", "two"});
    AppendLines(list, {"three"});
    // Rows are selected last-first and across two appended blocks, yet the clipboard holds them in
    // list order.
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select);
    list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&list, &copy);

    EXPECT_EQ(QApplication::clipboard()->text(), "one\nthree");
}

TEST_F(LinkListTest, EveryLineCanBeScrolledIntoViewSideways) {
    // Pixel width, not character count, must set the range: the widest line has fewer characters
    // than the longest.
    const QString longest = "http://a.test/" + QString(300, u'i') + ".mp3";
    const QString widest = "http://a.test/" + QString(200, u'W') + ".mp3";  // wider, but fewer characters
    // The widest line is in view right after the append, or comes into view by scrolling.
    for (const int widestRow : {0, 50}) {
        SCOPED_TRACE(widestRow);
        list.clear();
        // 100 long lines plus the widest one make 101 rows; at row 50 the widest starts below the
        // 211 pixel viewport.
        QStringList lines(100, longest);
        lines.insert(widestRow, widest);
        AppendLines(list, lines);
        Settle();
        EXPECT_TRUE(CanScrollToTheEndOf(longest));

        list.scrollTo(list.model()->index(widestRow, 0));
        Settle();
        EXPECT_TRUE(CanScrollToTheEndOf(widest));
    }
}

TEST_F(LinkListTest, AVeryLongLineShowsItsBeginningAndIsCopiedWhole) {
    const struct {
        const char* what;
        QString line;
    } cases[] = {
        {"ASCII", "http://a.test/" + QString(1'000'000, u'a') + ".mp3"},
        // The odd first character makes the cut fall inside a character.
        {"two-byte characters", "x" + QString(300'000, QChar(0xe9))},
        {"characters beyond 16 bits", "x" + QString::fromUcs4(std::u32string(200'000, U'\U0001F3B5').data(), 200'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.clear();
        AppendLines(list, {"before", c.line, "after"});
        Settle();

        // The display text of an over-long row is a cut prefix: at least 1000 characters, but
        // shorter than the link.
        const QString shown = list.model()->index(1, 0).data().toString();
        EXPECT_GE(shown.size(), 1000);
        EXPECT_LT(shown.size(), c.line.size());
        EXPECT_TRUE(c.line.startsWith(shown)) << "the row shows whole characters from the beginning";
        EXPECT_TRUE(CanScrollToTheEndOf(shown));

        list.selectAll();
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&list, &copy);
        // Compared with == inside EXPECT_TRUE, so that a failure does not print strings of up to a
        // million characters.
        EXPECT_TRUE(QApplication::clipboard()->text() == "before\n" + c.line + "\nafter");
        EXPECT_TRUE(LinesOf(list)[1] == c.line);
    }
}

// Whichever allocation fails, each append either adds all its links or leaves the list as it was.
TEST(LinkListMemoryTest, AnAppendThatRunsOutOfMemoryLeavesTheListAsItWas) {
    ScarceMemory memory;
    bool ranOut = false;
    // Each pass lets one more allocation succeed before failures start, so the failure point moves
    // through every allocation the 20 appends make. At 0, every append that allocates throws.
    for (std::size_t allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        LinkList list;
        // Appended with plenty of memory, so that there is earlier content a failed append must
        // keep.
        AppendLines(list, {"kept"});
        QStringList expected = {"kept"};
        int announced = 0, inserted = 0;
        // A failed append must not announce rows it never inserts, so both signals are counted.
        QObject::connect(list.model(), &QAbstractItemModel::rowsAboutToBeInserted, [&] { ++announced; });
        QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
        // Blocks are filled while memory is still plenty, so that only the appends meet the limit.
        std::vector<LinkBlock> blocks(20);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blocks[i].append("http://a.test/" + std::to_string(i) + "a.mp3");
            blocks[i].append("http://a.test/" + std::to_string(i) + "b.mp3");
        }

        memory.runOutAfter(allowed);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            try {
                list.appendLinks(std::move(blocks[i]));
                expected << QString::fromStdString("http://a.test/" + std::to_string(i) + "a.mp3")
                         << QString::fromStdString("http://a.test/" + std::to_string(i) + "b.mp3");
            } catch (const std::bad_alloc&) {
                // The expected lines stay as they were; the loop goes on, so later appends meet
                // memory that has run out.
                ranOut = true;
            }
            ASSERT_EQ(LinesOf(list), expected) << "after append " << i;
            ASSERT_EQ(announced, inserted) << "the view was told of rows that never came";
        }
        memory.runOutAfter(ScarceMemory::kPlenty);
        // 1 + 2 × 20 = 41 lines means every append succeeded within the allowance, so no later
        // failure point is left to try.
        if (expected.size() == 1 + 2 * qsizetype(blocks.size()))
            break;
        // After failed appends, the list must still take new links once memory is back.
        AppendLines(list, {"with memory again"});
        ASSERT_EQ(LinesOf(list), expected << "with memory again");
    }
    // Without a single failure the loop proved nothing about the appends.
    EXPECT_TRUE(ranOut) << "the list takes no memory from the default resource";
}
