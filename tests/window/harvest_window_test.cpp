/*
 * Exercises the analysis started by btnURL: FakeDialogs answers the address prompt, a
 * ScriptedServer serves a page, and the tests read the links appended to Memo1. Relative links are
 * prefixed with the typed address, and absolute ones are kept. Every failure comes back as a
 * Critical box. After a failure the list holds only what it had before, and in every case the wait
 * cursor is gone afterwards.
 */
#include <QEvent>
#include <atomic>

#include "scarce_memory.h"
#include "scripted_server.h"
#include "window_fixture.h"

namespace {

// Serves `page` with status 200 for every request.
ScriptedServer::Handler ServePage(std::string page) {
    // The handler captures page by value, so it does not depend on the argument outliving the
    // call.
    return [page](ScriptedServer::Connection& connection) {
        connection.send(ScriptedServer::Reply(200, "OK", page, {{"Content-Type", "text/html; charset=utf-8"}}));
    };
}

// The lines end in CRLF, LF and a lone CR. One line has no link, one link has a UTF-8 name, and
// one link has an upper-case extension that the analysis does not take.
const std::string kPage =
    "<html>\r\n"
    "<a href=\"one.mp3\">One</a>\r\n"
    "<a href=\"http://cdn.test/two.ogg\">Two</a>\n"
    "<p>no audio here</p>\r"
    "<a href=\"caf\xc3\xa9.flac\">Caf\xc3\xa9</a>\r\n"
    "<a href=\"SHOUT.MP3\">ignored</a>\r\n";

// Counts the paint events that `widget` receives.
class CountPaints : public QObject {
public:
    CountPaints(QWidget* widget, std::atomic<int>& paints) : paints_(paints) { widget->installEventFilter(this); }

protected:
    // Paint events are only counted, never consumed. Returning false lets the widget still paint.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    // The count is read inside the server's handler, so it is atomic.
    std::atomic<int>& paints_;
};

}  // namespace

class HarvestWindowTest : public WindowTest {};

TEST_F(HarvestWindowTest, AppendsTheLinksOfEveryAudioLine) {
    ScriptedServer server(ServePage(kPage));
    const QString address = QString::fromStdString(server.url("/music/"));
    dialogs->inputAnswers = {address};

    window->btnURL->click();

    EXPECT_EQ(dialogs->inputCaptions, QStringList{"Vorn by Oxblen"});
    EXPECT_EQ(dialogs->inputPrompts, QStringList{"Please enter media URL"});
    EXPECT_TRUE(dialogs->messages.empty());
    // The relative links get the address as a prefix, and the absolute link is kept as written.
    EXPECT_EQ(ListLines(), (QStringList{address + "one.mp3", "http://cdn.test/two.ogg", address + QString::fromUtf8("café.flac")}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HarvestWindowTest, RewritesTheTypedAddressBeforeFetching) {
    ScriptedServer server(ServePage("<a href=\"x.wav\">\n"));
    // "&amp;" becomes "&" everywhere; "https://" is fetched as "http://" but prefixed as typed.
    const std::string path = "/list?a=1&amp;b=2";
    const QString typed = QString::fromStdString("https://127.0.0.1:" + std::to_string(server.port()) + path);
    dialogs->inputAnswers = {typed};

    window->btnURL->click();

    ASSERT_EQ(server.requestHeads().size(), 1u);
    // The request line shows "&amp;" already replaced by "&".
    EXPECT_EQ(server.requestHeads()[0].rfind("GET /list?a=1&b=2 HTTP/1.1\r\n", 0), 0u) << server.requestHeads()[0];
    EXPECT_EQ(ListLines(), QStringList{QString(typed).replace("&amp;", "&") + "x.wav"});
}

TEST_F(HarvestWindowTest, SecondAnalysisAppendsAfterTheFirst) {
    ScriptedServer server(ServePage("<a href=\"a.mp3\">\n"));
    const QString address = QString::fromStdString(server.url("/"));
    dialogs->inputAnswers = {address, address};

    window->btnURL->click();
    window->btnURL->click();

    EXPECT_EQ(ListLines(), (QStringList{address + "a.mp3", address + "a.mp3"}));
}

TEST_F(HarvestWindowTest, CancelOrEmptyAnswerDoesNothing) {
    ScriptedServer server(ServePage("<a href=\"a.mp3\">\n"));
    AppendLines(*window->Memo1, {"kept"});
    // One empty answer is queued. The second click finds no answers, and FakeDialogs then returns
    // the default text, as a cancel would.
    dialogs->inputAnswers = {QString()};

    window->btnURL->click();  // empty answer
    window->btnURL->click();  // cancel

    EXPECT_EQ(dialogs->inputCaptions.size(), 2);
    EXPECT_TRUE(server.requestHeads().empty());
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(ListLines(), QStringList{"kept"});
}

TEST_F(HarvestWindowTest, HttpErrorStatusIsReportedWithTheStatusLineAsSent) {
    // The server sends a 301 with a Location header. The status line must be reported as sent, and
    // only one request is made.
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 301 Moved for good\r\nLocation: http://elsewhere.test/\r\nContent-Length: 0\r\n\r\n");
    });
    AppendLines(*window->Memo1, {"earlier"});
    dialogs->inputAnswers = {QString::fromStdString(server.url("/"))};

    window->btnURL->click();

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].caption, "Vorn by Oxblen");
    EXPECT_EQ(dialogs->messages[0].text, "HTTP Error: HTTP/1.1 301 Moved for good");
    EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(ListLines(), QStringList{"earlier"});
    EXPECT_EQ(server.requestHeads().size(), 1u) << "the redirect is not followed";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(HarvestWindowTest, OtherFailuresAreReportedAsUnexpected) {
    std::string refused;
    {
        // Once this server is destroyed, its address has nothing listening, so the connection is
        // refused.
        ScriptedServer closed(ServePage(""));
        refused = closed.url("/");
    }
    dialogs->inputAnswers = {QString::fromStdString(refused), "not an address"};
    bool waitCursorWhileShown = false;
    // The wait cursor must still be set while the box is shown, and be cleared only afterwards.
    dialogs->onMessage = [&](const FakeDialogs::Message&) { waitCursorWhileShown = QApplication::overrideCursor() != nullptr; };

    window->btnURL->click();
    window->btnURL->click();

    ASSERT_EQ(dialogs->messages.size(), 2u);
    for (const auto& message : dialogs->messages) {
        EXPECT_TRUE(message.text.startsWith("An unexpected error occurred: ")) << message.text.toStdString();
        EXPECT_GT(message.text.size(), QString("An unexpected error occurred: ").size());
        EXPECT_EQ(message.icon, QMessageBox::Critical);
    }
    EXPECT_TRUE(waitCursorWhileShown);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(ListLines().isEmpty());
}

TEST_F(HarvestWindowTest, APageBeyondTheLimitsIsRefusedAndAddsNothing) {
    ScriptedServer server(ServePage("<a href=\"1.mp3\">\n<a href=\"2.mp3\">\n<a href=\"3.mp3\">\n"));
    const QString address = QString::fromStdString(server.url("/"));
    // Each link is the address plus a five-character "N.mp3", so text is the exact combined length
    // of the three links. The cases sit at the limits and one unit past each.
    const std::size_t text = 3 * (std::size_t(address.size()) + 5);  // three links: the address and "N.mp3"
    const struct {
        const char* what;
        HarvestLimits limits;
        bool refused;
    } cases[] = {
        {"exactly at both limits", {3, text}, false},
        {"one link too many", {2, text}, true},
        {"one byte of text too many", {3, text - 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->Memo1->clear();
        AppendLines(*window->Memo1, {"earlier"});
        // The limits are reset for each case, and the list is refilled, so every case starts from
        // one earlier line.
        window->SetHarvestLimits(c.limits);
        dialogs->messages.clear();
        dialogs->inputAnswers = {address};

        window->btnURL->click();

        if (c.refused) {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_TRUE(dialogs->messages[0].text.startsWith("An unexpected error occurred: The "))
                << dialogs->messages[0].text.toStdString();
            EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(ListLines(), QStringList{"earlier"});
        } else {
            EXPECT_TRUE(dialogs->messages.empty());
            EXPECT_EQ(ListLines(), (QStringList{"earlier", address + "1.mp3", address + "2.mp3", address + "3.mp3"}));
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The page holds 1,000 links. Under scarce memory the list must keep only its earlier line, so no
// link is appended part way.
TEST_F(HarvestWindowTest, AnAnalysisThatRunsOutOfMemoryLeavesTheListAsItWas) {
    std::string page;
    for (int i = 0; i < 1000; ++i)
        page += "<a href=\"" + std::to_string(i) + ".mp3\">\n";
    ScriptedServer server(ServePage(page));
    AppendLines(*window->Memo1, {"earlier"});
    dialogs->inputAnswers = {QString::fromStdString(server.url("/"))};
    ScarceMemory memory;
    memory.runOutAfter(8);

    window->btnURL->click();

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "An unexpected error occurred: There is not enough memory for this page");
    EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(ListLines(), QStringList{"earlier"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The analysis handles no events, so the window is painted once, at once, after the input box
// has closed and before the page is fetched.
TEST_F(HarvestWindowTest, TheWindowIsPaintedBetweenTheInputBoxAndTheFetch) {
    std::atomic<int> paints{0};
    std::atomic<int> paintsAtRequest{-1};
    ScriptedServer server([&](ScriptedServer::Connection& connection) {
        // The count is taken when the request arrives, which is after the input box has closed.
        paintsAtRequest = paints.load();
        connection.send(ScriptedServer::Reply(200, "OK", ""));
    });
    dialogs->inputAnswers = {QString::fromStdString(server.url("/"))};
    CountPaints counter(window->Image1, paints);

    window->btnURL->click();

    // At least one paint must have happened before the fetch began.
    EXPECT_GE(paintsAtRequest, 1);
}
