/*
 * Runs the window's analysis on pages at and beyond one analysis's limits. Each page is held in a
 * PageServer that keeps only the finished reply. The page is opened in a fresh window, and
 * MeasureAnalysis gives its time and memory. The two-million-link case then compares the list's
 * kept memory with a QStringList of the same lines. Each refused case first puts one line in the
 * list, then prints the last message shown and the list's line count afterwards.
 */
#include "limits_bench.h"

#include <QApplication>
#include <cstdio>
#include <string>

#include "bench_timing.h"
#include "bench_window.h"
#include "limit_pages.h"
#include "link_list_lines.h"
#include "process_memory.h"
#include "scripted_server.h"

namespace vorn::bench {
namespace {

using vorn::test::ScriptedServer;

// 256 MiB, that is 268,435,456 bytes.
constexpr std::size_t kPageLimit = std::size_t(256) << 20;

// Serves `page` from 127.0.0.1; the page itself is handed over and dropped.
class PageServer {
public:
    // Members are built in declaration order: the reply, then the page's size, which is read
    // before the page parameter is dropped, then the server. The server's handler sends reply_,
    // which already exists when the server is created.
    explicit PageServer(std::string page, const std::string& charset = "utf-8")
        : reply_(ScriptedServer::Reply(200, "OK", page, {{"Content-Type", "text/html; charset=" + charset}})),
          pageBytes_(page.size()),
          server_([this](ScriptedServer::Connection& connection) { connection.send(reply_); }) {}

    QString Address() const { return QString::fromStdString(server_.url("/")); }
    std::size_t PageBytes() const { return pageBytes_; }

private:
    std::string reply_;
    std::size_t pageBytes_;
    // Declared last, so it is destroyed first and stops before reply_, which its handler reads,
    // goes away.
    ScriptedServer server_;
};

void PrintCost(const AnalysisCost& cost, std::size_t pageBytes) {
    std::printf("  analysis: %.0f ms; peak memory added %.1f MiB (%.2f x the page); kept %.1f MiB\n",
                cost.seconds * 1000, double(cost.peakBytes) / kMiB, double(cost.peakBytes) / double(pageBytes),
                double(cost.keptBytes) / kMiB);
}

void ReportTwoMillionLinks() {
    constexpr std::size_t kLinks = 2'000'000;
    // 2,000,000 lines of 29 bytes make a page of 58,000,000 bytes, about 55.3 MiB.
    PageServer server(ManyShortLinksPage(kLinks));
    std::printf("\n%zu links of about 40 characters (a page of %.1f MiB):\n", kLinks,
                double(server.PageBytes()) / kMiB);
    const OpenedWindow opened = OpenWindow(server.Address());
    const AnalysisCost cost = MeasureAnalysis(*opened.window);
    PrintCost(cost, server.PageBytes());
    const LinkList& list = *opened.window->Memo1;
    std::printf("  list: %d lines, first \"%s\" (%d characters)\n", list.count(),
                list.model()->index(0, 0).data().toString().toUtf8().constData(),
                int(list.model()->index(0, 0).data().toString().size()));
    std::printf("  memory the list keeps: %.1f MiB, %.1f bytes a link\n", double(cost.keptBytes) / kMiB,
                double(cost.keptBytes) / double(kLinks));

    // What the list held before it kept its links compactly.
    ReturnFreedMemory();
    const auto before = std::int64_t(ResidentBytes());
    const QStringList lines = LinesOf(list);
    std::printf("  for scale: the same links as a QStringList (LinesOf): %.1f MiB\n",
                double(std::int64_t(ResidentBytes()) - before) / kMiB);
}

// A page that yields more than one analysis may add: refused, and the list keeps what it held.
void ReportRefusedPage(const char* what, std::string page, const std::string& charset = "utf-8") {
    PageServer server(std::move(page), charset);
    std::printf("\n%s (a page of %.1f MiB):\n", what, double(server.PageBytes()) / kMiB);
    const OpenedWindow opened = OpenWindow(server.Address());
    // One line before the analysis, so the line count printed afterwards shows whether the list
    // kept it.
    AppendLines(*opened.window->Memo1, {"earlier"});
    PrintCost(MeasureAnalysis(*opened.window), server.PageBytes());
    // The message is the last one the fake dialogs recorded, or "(none)" when the analysis showed
    // none.
    std::printf("  message: %s\n", opened.dialogs->messages.empty()
                                        ? "(none)"
                                        : opened.dialogs->messages.back().text.toUtf8().constData());
    std::printf("  list: %d lines afterwards (1 before)\n", opened.window->Memo1->count());
}

}  // namespace

void ReportListAtItsLimits() {
    ReportTwoMillionLinks();
    // 268,435,456 / 6 gives 44,739,242 lines of "x.mp3", 268,435,452 bytes.
    ReportRefusedPage("256 MiB of \"x.mp3\" lines, each yielding the typed address", BareNamesPage(kPageLimit));
    // 143 characters a link: the links' text passes 256 MiB before their number passes 2,000,000.
    ReportRefusedPage("links of 143 characters filling the link text limit", LongNamesPage(1'950'000, 120));
    // The page's text grows threefold as it is decoded, and its links fill the link text limit.
    ReportRefusedPage("256 MiB in windows-1252 of links to names of 120 euro signs", EuroNamesPage(kPageLimit, 124),
                      "windows-1252");
}

}  // namespace vorn::bench
