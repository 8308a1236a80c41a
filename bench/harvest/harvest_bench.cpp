// Times "Analyse URL" on a very large directory index, through the real window and stage by
// stage. Run on purpose (see README.md); it asserts nothing.

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "bench_window.h"
#include "index_page.h"
#include "limits_bench.h"
#include "link_list_lines.h"
#include "long_line_bench.h"
#include "process_memory.h"
#include "scripted_server.h"
#include "vorn.h"
#include "vorn/charset.h"
#include "vorn/link_scan.h"
#include "vorn/page_client.h"
#include "vorn_application.h"

namespace {

using namespace vorn::bench;
using vorn::test::ScriptedServer;

// Each measure repeats three times and reports the median time. For memory, the whole analysis
// reports the highest peak.
constexpr int kRuns = 3;
// The same header goes into the server's reply and into the direct DecodePageText calls, so every
// path decodes with the same charset.
const std::string kContentType = "text/html; charset=utf-8";

// Opens a new window for each run, so no run starts from a list that an earlier run filled. Only
// the last run's list is compared with the scan's own links.
void ReportWholeAnalysis(const QString& address, const QString& expectedList, std::size_t pageBytes) {
    std::printf("\nWhole analysis through the window (click until the list is painted):\n");
    std::vector<double> seconds, peaks, kept;
    QString shown;
    for (int run = 0; run < kRuns; ++run) {
        const OpenedWindow opened = OpenWindow(address);
        const AnalysisCost cost = MeasureAnalysis(*opened.window);
        seconds.push_back(cost.seconds);
        peaks.push_back(double(cost.peakBytes));
        kept.push_back(double(cost.keptBytes));
        shown = LinesOf(*opened.window->Memo1).join(u'\n');
    }
    std::printf("  %-56s %8.1f ms   (runs:", "click btnURL", Median(seconds) * 1000);
    for (double s : seconds) std::printf(" %.1f", s * 1000);
    // The line count is newlines plus one, so "a\nb" counts 2 and an empty list counts 1. The list
    // must equal the expected text exactly, order included.
    std::printf(")\n  list: %d lines, %s the links of the scan\n", int(shown.count(u'\n')) + 1,
                shown == expectedList ? "exactly" : "NOT");
    // The call also resets the peak. The memory lines are printed only where the kernel allows
    // that reset; otherwise nothing is printed.
    if (ResetPeakResident()) {
        // Reports the highest peak rather than the median, because the peak matters as the worst
        // case.
        const double peak = *std::max_element(peaks.begin(), peaks.end());
        std::printf("  peak memory of one analysis (highest of the runs): %.1f MiB = %.2f x the page\n", peak / kMiB,
                    peak / double(pageBytes));
        std::printf("  memory the filled list keeps afterwards: %.1f MiB = %.2f x the page\n", Median(kept) / kMiB,
                    Median(kept) / double(pageBytes));
    }
}

// Times each stage of the analysis on its own. The fetch stage fills `text`, which the splitting
// and scanning stages then read. The decoding stage works on the raw `page` in parallel with them.
void ReportStages(const std::string& address, const std::string& page, const QString& expectedList) {
    std::printf("\nStages, each alone:\n");
    std::string text;
    Report("fetch (PageClient::Get, includes decoding)", [&] { text = vorn::PageClient().Get(address); });
    std::string decoded;
    Report("charset decoding (DecodePageText)", [&] { decoded = vorn::DecodePageText(page, kContentType); });
    std::vector<std::string_view> lines;
    Report("line splitting alone (SplitLines)", [&] { lines = vorn::SplitLines(text); });
    // Releases the views into `text` before the next stage, so their vector doesn't add to that
    // stage's memory.
    lines = {};
    std::vector<std::string> links;
    Report(
        "line splitting + scan (ScanPage)", [&] { links.clear(); },
        [&] { vorn::ScanPage(text, address, [&](std::string link) { links.push_back(std::move(link)); }); });

    // Two ways of building the same QString from the scanned links: one conversion per link, or
    // one conversion of the links already joined. Each setup lambda clears `joined` first.
    QString joined;
    Report(
        "UTF-8 -> QString, one link at a time", [&] { joined.clear(); },
        [&] {
            for (const std::string& link : links) {
                if (!joined.isEmpty()) joined += u'\n';
                joined += QString::fromUtf8(link.data(), qsizetype(link.size()));
            }
        });
    Report(
        "UTF-8 -> QString, joined then converted once", [&] { joined.clear(); },
        [&] {
            std::string bytes;
            for (const std::string& link : links) {
                if (!bytes.empty()) bytes += '\n';
                bytes += link;
            }
            joined = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        });
    // `joined` holds the result of whichever way ran last; it must equal the list the window
    // showed.
    if (joined != expectedList) std::printf("  (the joined links differ from the list expected!)\n");

    std::printf("\nThe list append, into an empty list of a shown window, until painted:\n");
    const QStringList listLines = joined.split(u'\n');
    OpenedWindow opened;
    // Drops the previous window before opening the next, so two windows never hold a list at the
    // same time. The window is opened with an empty address because it is only used for
    // AppendLines.
    const auto fresh = [&] {
        opened = {};
        opened = OpenWindow(QString());
    };
    Report("AppendLines (the lines as one LinkBlock)", fresh, [&] {
        AppendLines(*opened.window->Memo1, listLines);
        // Processing events makes the paint that shows the new lines part of the timed step.
        QApplication::processEvents();
    });
    // Closes the last window so its list does not sit in memory while the bare document is timed.
    opened = {};
    // What a list kept in a text document would pay at least: one text block per line.
    Report("for scale: a bare QTextDocument, no layout, no undo", [&] {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor(&document).insertText(joined);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // The platform must be chosen before the application object is built; offscreen lets the
    // benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VornApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Vorn"));

    // Default shape: 400,000 lines, of which 200,000 name audio files.
    const std::string page = MakeIndexPage({});
    const std::string reply = ScriptedServer::Reply(200, "OK", page, {{"Content-Type", kContentType}});
    ScriptedServer server([&reply](ScriptedServer::Connection& connection) { connection.send(reply); });
    const std::string address = server.url("/pub/audio/");

    // The reference list comes from scanning the decoded page directly, without the server or the
    // window, so the window's list can be checked against it.
    std::vector<std::string> links;
    vorn::ScanPage(vorn::DecodePageText(page, kContentType), address,
                   [&](std::string link) { links.push_back(std::move(link)); });
    std::string joined;
    // Each link is followed by a newline and the last newline is then removed, giving the same
    // "\n"-joined form the window's lines produce.
    for (const std::string& link : links) (joined += link) += '\n';
    joined.pop_back();
    const QString expectedList = QString::fromUtf8(joined.data(), qsizetype(joined.size()));

    std::printf("Page: %.1f MiB (%zu bytes), %zu lines, %zu links, served from %s\n", double(page.size()) / kMiB,
                page.size(), std::size_t(std::count(page.begin(), page.end(), '\n')), links.size(), address.c_str());
    std::printf("Memory at the start: %.1f MiB resident (the page and the server's reply are held twice)\n",
                double(ResidentBytes()) / kMiB);

    ReportWholeAnalysis(QString::fromStdString(address), expectedList, page.size());
    ReportStages(address, page, expectedList);

    // The limit pages and the long line run after the measurements above, so their much larger
    // pages do not inflate the earlier memory figures.
    ReportListAtItsLimits();
    ReportOneLongLine();

    std::printf("\nPeak resident over the whole process (ru_maxrss): %.1f MiB\n",
                double(LifetimePeakBytes()) / kMiB);
    return 0;
}
