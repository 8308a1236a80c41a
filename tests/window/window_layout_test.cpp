/*
 * Checks the main window the WindowTest fixture builds against a table of its controls and against
 * the fixed look it should have: frameless, of one size, with plain labels, an empty list, empty
 * bars and an unscaled background. The last test calls desktopCentre alone, with made-up screen
 * and work-area rectangles.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "desktop_centre.h"
#include "window_fixture.h"

namespace {

// A width of zero in bounds means the size is not checked: such a control takes the size of its
// text.
struct ControlCase {
    const char* name;
    const char* className;
    QRect bounds;
    const char* text;  // nullptr where the control has none
};

// The controls in creation order: later ones lie in front of earlier ones.
const ControlCase kControls[] = {
    {"Image1", "PictureBox", {0, 0, 930, 550}, nullptr},
    {"btnURL", "QPushButton", {416, 128, 110, 31}, "Analyse URL"},
    {"Memo1", "LinkList", {29, 304, 872, 211}, nullptr},
    {"btnRip", "QPushButton", {666, 128, 110, 31}, "Rip !"},
    {"btnClear", "QPushButton", {541, 128, 110, 31}, "Clear List"},
    {"pbTrack", "ProgressBar", {29, 192, 872, 25}, nullptr},
    {"pbDir", "ProgressBar", {29, 248, 872, 25}, nullptr},
    {"trkLabel", "QLabel", {29, 168, 873, 20}, "Current Track:"},
    {"Label2", "QLabel", {29, 224, 0, 0}, "Overall Progress..."},
    {"Label1", "QLabel", {29, 280, 0, 0}, "Raw URL:"},
    {"btnQuit", "QPushButton", {791, 128, 110, 31}, "Quit"},
    {"Label3", "LinkLabel", {806, 96, 0, 0}, "oxblen.net"},
    {"Label4", "QLabel", {496, 96, 0, 0}, "version 1.0 - coded by Oxblen"},
};

// Only buttons and labels carry text here; the list, the bars and the picture give an empty
// string.
QString TextOf(const QWidget* control) {
    if (auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

}  // namespace

TEST_F(WindowTest, IsABorderlessWindowOfFixedSize) {
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->size(), QSize(930, 550));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), "Vorn v:1.0 by Oxblen");
    EXPECT_FALSE(window->windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(Form1, window.get());
}

TEST_F(WindowTest, ControlsStandWhereTheyAreStoredInCreationOrder) {
    QStringList order;
    // children() keeps creation order; children that are not widgets are skipped, so the indices
    // match the table.
    for (QObject* child : window->children())
        if (child->isWidgetType())
            order << child->objectName();

    for (size_t i = 0; i < std::size(kControls); ++i) {
        const ControlCase& expected = kControls[i];
        SCOPED_TRACE(expected.name);
        auto* control = window->findChild<QWidget*>(expected.name);
        ASSERT_NE(control, nullptr);
        // value() gives an empty string past the end, so a missing control fails the check instead
        // of crashing.
        EXPECT_EQ(order.value(int(i)), expected.name);
        EXPECT_TRUE(control->inherits(expected.className));
        EXPECT_EQ(control->pos(), expected.bounds.topLeft());
        if (expected.bounds.width() > 0) {  // the others take the size of their text
            EXPECT_EQ(control->size(), expected.bounds.size());
        }
        if (expected.text) {
            EXPECT_EQ(TextOf(control), expected.text);
        }
        EXPECT_FALSE(control->focusPolicy() & Qt::TabFocus) << "no control is a tab stop";
    }
}

TEST_F(WindowTest, LabelsTakeTheWidthOfTheirTextAndShowPlainText) {
    for (QLabel* label : std::initializer_list<QLabel*>{window->Label1, window->Label2, window->Label3, window->Label4}) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->size(), label->sizeHint());
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Image1 is among the labels found but holds the picture, so its text format is not
        // checked.
        if (label != window->Image1) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    EXPECT_TRUE(window->Label3->font().underline());
}

TEST_F(WindowTest, ListAndBarsStartEmpty) {
    EXPECT_EQ(window->Memo1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(window->Memo1->count(), 0);
    for (QProgressBar* bar : {static_cast<QProgressBar*>(window->pbTrack), static_cast<QProgressBar*>(window->pbDir)}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 100);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_FALSE(bar->isTextVisible());
    }
}

TEST_F(WindowTest, BackgroundCoversTheWindowAtItsOwnSize) {
    const QPixmap picture = window->Image1->pixmap();
    EXPECT_EQ(picture.size(), QSize(930, 550));
    // The picture already has the window's size, so it is shown unscaled.
    EXPECT_FALSE(window->Image1->hasScaledContents());
}

TEST(DesktopCentre, CentresThenKeepsTheWindowInsideTheWorkArea) {
    struct Case {
        QRect reference, workArea;
        QPoint expected;
    };
    const QSize window(930, 550);
    // Traced: 1920×1080 gives ((1920−930)/2, (1080−550)/2) = (495, 265), which fits. 800×600 gives
    // (−65, 25); the window is wider than the work area, so x goes to 0, and 25+550 passes 560, so
    // y goes up to 10. The third screen starts at x 1920: 1920+175 = 2095, and (1024−550)/2 = 237.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, {495, 265}},
        {{0, 0, 800, 600}, {0, 0, 800, 560}, {0, 10}},  // larger than the work area
        {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}, {2095, 237}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopCentre(c.reference, c.workArea, window), c.expected);
}
