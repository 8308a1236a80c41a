/*
 * Times a page that is a single 100,000,000-byte link line. A server built once serves it to three
 * fresh windows, and each window gets 50 ordinary lines before the page is analysed. The last
 * window is kept, 50 more lines go below, and ReportAnswers then times clicks, a repaint, sideways
 * and downward scroll steps, and Ctrl+C of the long line. Each figure given is the slowest of its
 * steps.
 */
#include "long_line_bench.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "bench_window.h"
#include "limit_pages.h"
#include "link_list_lines.h"
#include "scripted_server.h"

namespace vorn::bench {
namespace {

using vorn::test::ScriptedServer;

constexpr std::size_t kLineBytes = 100'000'000;
constexpr int kLinesAround = 50;  // ordinary lines before and after the long one

QStringList OrdinaryLines(const char* where) {
    QStringList lines;
    for (int i = 0; i < kLinesAround; ++i)
        lines << QStringLiteral("http://a.test/%1/%2.mp3").arg(QString::fromLatin1(where)).arg(i);
    return lines;
}

// Times `step` once for each of `count` steps and returns the slowest, in milliseconds.
double Slowest(int count, const std::function<void(int)>& step) {
    double slowest = 0;
    // Keeps the largest time, so one slow step shows even when the rest are quick.
    for (int i = 0; i < count; ++i) slowest = std::max(slowest, SecondsOf([&] { step(i); }) * 1000);
    return slowest;
}

// Sends the press and release straight to the viewport, then processes events so the selection
// change and its repaint fall inside the timing.
void Click(QWidget* viewport, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QApplication::processEvents();
}

void ReportAnswers(LinkList& list) {
    // Row 50: the 50 lines added above take rows 0 to 49, so the analysed page's line comes next.
    const int longRow = kLinesAround;
    QScrollBar* vertical = list.verticalScrollBar();
    QScrollBar* horizontal = list.horizontalScrollBar();
    std::printf("  the long line shows %d characters; horizontal scroll range %d px\n",
                int(list.model()->index(longRow, 0).data().toString().size()), horizontal->maximum());

    list.scrollTo(list.model()->index(longRow, 0), QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    // The number of rows that fit in the view. std::max(1, ...) avoids dividing by zero when the
    // row's rectangle has no height.
    const int rowsInView = list.viewport()->height() / std::max(1, list.visualRect(list.model()->index(longRow, 0)).height());
    const double click = Slowest(rowsInView, [&](int i) {
        // Alternates between the long row and the one after it, so every click moves the
        // selection.
        const QRect row = list.visualRect(list.model()->index(longRow + i % 2, 0));
        Click(list.viewport(), QPoint(40, row.center().y()));
    });
    const double repaint = Slowest(10, [&](int) { list.viewport()->repaint(); });
    const double horizontalStep = Slowest(20, [&](int i) {
        // Steps through 1/20, 2/20 and so on up to the full range, ending at the far right.
        horizontal->setValue(horizontal->maximum() * (i + 1) / 20);
        QApplication::processEvents();
    });
    horizontal->setValue(0);
    vertical->setValue(0);
    QApplication::processEvents();
    // One step per scroll position from the top to the bottom; with a range of 0 nothing is timed
    // and 0 is reported.
    const double verticalStep = Slowest(vertical->maximum(), [&](int i) {
        vertical->setValue(i + 1);
        QApplication::processEvents();
    });
    std::printf("  slowest click on a line in view:        %8.1f ms\n", click);
    std::printf("  slowest repaint with it in view:        %8.1f ms\n", repaint);
    std::printf("  slowest sideways scroll step (1/20):    %8.1f ms\n", horizontalStep);
    std::printf("  slowest scroll step down past it:       %8.1f ms\n", verticalStep);

    list.clearSelection();
    // Only the long row is selected, so the number of characters on the clipboard shows how much
    // of it was copied.
    list.selectionModel()->select(list.model()->index(longRow, 0), QItemSelectionModel::Select);
    const double copy = SecondsOf([&] {
        QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&list, &ctrlC);
    });
    std::printf("  Ctrl+C of the long line:                %8.1f ms, %lld characters copied\n", copy * 1000,
                static_cast<long long>(QApplication::clipboard()->text().size()));
}

}  // namespace

void ReportOneLongLine() {
    // The reply is built once and sent unchanged to each of the three runs.
    const std::string reply = ScriptedServer::Reply(200, "OK", OneLongLinePage(kLineBytes),
                                                    {{"Content-Type", "text/html; charset=utf-8"}});
    ScriptedServer server([&reply](ScriptedServer::Connection& connection) { connection.send(reply); });
    std::printf("\nA page that is one line of %zu bytes, between %d ordinary lines above and below:\n", kLineBytes,
                kLinesAround);

    std::vector<double> seconds, peaks;
    OpenedWindow kept;
    for (int run = 0; run < 3; ++run) {
        // The previous run's window is dropped before the next opens, so two windows with the long
        // line never coexist.
        kept = {};
        OpenedWindow opened = OpenWindow(QString::fromStdString(server.url("/")));
        AppendLines(*opened.window->Memo1, OrdinaryLines("above"));
        const AnalysisCost cost = MeasureAnalysis(*opened.window);
        seconds.push_back(cost.seconds);
        peaks.push_back(double(cost.peakBytes));
        // The last run's window survives the loop for the response timings.
        kept = std::move(opened);
    }
    std::printf("  analysis, click until painted:          %8.1f ms   (runs:", Median(seconds) * 1000);
    for (double s : seconds) std::printf(" %.1f", s * 1000);
    std::printf(")\n  peak memory of one analysis (highest): %.1f MiB\n",
                *std::max_element(peaks.begin(), peaks.end()) / kMiB);

    AppendLines(*kept.window->Memo1, OrdinaryLines("below"));
    QApplication::processEvents();
    ReportAnswers(*kept.window->Memo1);
}

}  // namespace vorn::bench
