/*
 * Exercises the download run started by btnRip against a local ScriptedServer, with FakeDialogs
 * supplying the folder and recording each message box. From the test's view the click returns only
 * after every link has been tried, so expectations follow it directly. onMessage callbacks
 * snapshot the window through State while a box is open, which is how mid-run values are seen. The
 * fixture adds a temporary folder per test and a snapshot that also checks the four buttons change
 * together. The last tests start the event loop to check that a close asked for during a run is
 * carried out only after the run.
 */
#include <QCloseEvent>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <filesystem>
#include <new>
#include <optional>

#include "scripted_server.h"
#include "temp_dir.h"
#include "when_modal_opens.h"
#include "window_fixture.h"

namespace {

using vorn::test::ReadFileContent;

// Answers /missing.mp3 with 404 and every other path with a body naming the path.
void ServeFiles(ScriptedServer::Connection& connection) {
    // The request target includes any query and percent escapes. For example, "/dir/b%20c.ogg?x=1"
    // is answered with "body of /dir/b%20c.ogg?x=1", so a test can see exactly what was requested.
    const std::string target = connection.requestTarget();
    if (target == "/missing.mp3")
        connection.send(ScriptedServer::Reply(404, "Not Found", ""));
    else
        connection.send(ScriptedServer::Reply(200, "OK", "body of " + target));
}

// Whether a modal box could run its event loop now, as it cannot once the program is ending.
bool ModalLoopRuns() {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
    // A nested loop that may run handles the zero-delay timer and returns 7. Any other result
    // means the loop ended without handling it.
    return loop.exec() == 7;
}

struct WindowState {
    bool buttonsEnabled;
    // dirValue and dirMaximum come from pbDir, and trackValue comes from pbTrack.
    int dirValue, dirMaximum, trackValue;
    QString track;
};

}  // namespace

class DownloadWindowTest : public WindowTest {
protected:
    // A mixed set of buttons records a failure and reports buttonsEnabled as false.
    WindowState State() const {
        const bool enabled = window->btnURL->isEnabled() && window->btnClear->isEnabled() &&
                             window->btnRip->isEnabled() && window->btnQuit->isEnabled();
        const bool disabled = !window->btnURL->isEnabled() && !window->btnClear->isEnabled() &&
                              !window->btnRip->isEnabled() && !window->btnQuit->isEnabled();
        EXPECT_TRUE(enabled || disabled) << "the four buttons change together";
        return {enabled, window->pbDir->value(), window->pbDir->maximum(), window->pbTrack->value(), window->trkLabel->text()};
    }

    // The maximum of pbDir is not checked, because a run leaves it at the number of links.
    void ExpectIdle() const {
        const WindowState idle = State();
        EXPECT_TRUE(idle.buttonsEnabled);
        EXPECT_EQ(idle.dirValue, 0);
        EXPECT_EQ(idle.trackValue, 0);
        EXPECT_EQ(idle.track, "Current Track:");
    }

    TempDir folder;
};

TEST_F(DownloadWindowTest, FetchesEveryLinkAndReportsTheOneThatFails) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    QString secure = base;
    secure.replace("http://", "https://");
    AppendLines(*window->Memo1, {base + "a.mp3", secure + "missing.mp3", base + "dir/b%20c.ogg?x=1"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    std::vector<WindowState> atMessage;
    dialogs->onMessage = [&](const FakeDialogs::Message&) { atMessage.push_back(State()); };

    window->btnRip->click();

    EXPECT_EQ(dialogs->folderTitles, QStringList{"Select Download Folder"});
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text,
              "Failed to download " + base + "missing.mp3: Unexpected response status code: 404");
    EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Critical);
    // The box for the first failure must appear before pbDir advances past that link.
    EXPECT_EQ(atMessage[0].dirValue, 1) << "the failure box comes before the bar moves on";
    EXPECT_FALSE(atMessage[0].buttonsEnabled);

    EXPECT_EQ(dialogs->messages[1].text, "Download complete!");
    EXPECT_EQ(dialogs->messages[1].caption, "Vorn by Oxblen");
    EXPECT_EQ(dialogs->messages[1].icon, QMessageBox::Information);
    // At the completion box the bar shows 3 of 3 and the buttons are still disabled. They come
    // back only after the box closes.
    EXPECT_EQ(atMessage[1].dirValue, 3);
    EXPECT_EQ(atMessage[1].dirMaximum, 3);
    EXPECT_FALSE(atMessage[1].buttonsEnabled);
    // After the run, the label still names the last file written.
    EXPECT_EQ(atMessage[1].track, QString::fromStdString("Current Track: " + (folder.path() / "b c.ogg?x=1").string()));

    EXPECT_EQ(ReadFileContent(folder.path() / "a.mp3"), "body of /a.mp3");
    EXPECT_EQ(ReadFileContent(folder.path() / "b c.ogg?x=1"), "body of /dir/b%20c.ogg?x=1");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.mp3", "b c.ogg?x=1"}));
    ExpectIdle();
    EXPECT_EQ(window->pbDir->maximum(), 3);
}

// The run is tested with a single failing link, so one failure box falls inside the run.
TEST_F(DownloadWindowTest, ARunSetsTheRepaintIntervalToThirtyASecondAndRestoresItAfter) {
    ScriptedServer server(ServeFiles);
    AppendLines(*window->Memo1, {QString::fromStdString(server.url("/missing.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    const std::chrono::milliseconds idle = RepaintInterval();
    std::vector<std::chrono::milliseconds> atMessage;
    dialogs->onMessage = [&](const FakeDialogs::Message&) { atMessage.push_back(RepaintInterval()); };

    window->btnRip->click();

    ASSERT_EQ(atMessage.size(), 2u);
    // Thirty frames a second rounds to 33 ms. std::max means an idle interval already slower than
    // that is left as it is.
    EXPECT_EQ(atMessage[0], std::max(idle, std::chrono::milliseconds(33))) << "at the failure box, in the run";
    EXPECT_EQ(atMessage[1], idle) << "at the completion box";
    EXPECT_EQ(RepaintInterval(), idle);
}

// The first link decodes to a name containing path separators, and the second has a malformed
// percent escape. Each gets its own failure box, the run goes on to ok.mp3, and only ok.mp3 is
// written.
TEST_F(DownloadWindowTest, UnsafeOrUndecodableNamesAreReportedAndTheRunGoesOn) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    AppendLines(*window->Memo1, {base + "..%2F..%2Fescape.mp3", base + "100%zz.mp3", base + "ok.mp3"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};

    window->btnRip->click();

    ASSERT_EQ(dialogs->messages.size(), 3u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith("Failed to download " + base + "..%2F..%2Fescape.mp3: "));
    EXPECT_EQ(dialogs->messages[1].text, "Failed to download " + base + "100%zz.mp3: \"$zz\" is an invalid integer");
    EXPECT_EQ(dialogs->messages[2].text, "Download complete!");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"ok.mp3"});
    ExpectIdle();
}

// The chosen folder path contains percent signs and is used unchanged, not percent-decoded. The
// ampersand in the link also survives into the file name.
TEST_F(DownloadWindowTest, FolderNamedWithAPercentSignIsUsedAsChosen) {
    ScriptedServer server(ServeFiles);
    const auto hits = folder.path() / "100% Hits %41";
    std::filesystem::create_directory(hits);
    AppendLines(*window->Memo1, {QString::fromStdString(server.url("/a&b.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(hits.string())};

    window->btnRip->click();

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Download complete!");
    EXPECT_EQ(ReadFileContent(hits / "a&b.mp3"), "body of /a&b.mp3");
}

// With no links, the completion box comes at once, pbDir's maximum is 0 and the label is
// unchanged.
TEST_F(DownloadWindowTest, EmptyListCompletesAtOnce) {
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    dialogs->onMessage = [&](const FakeDialogs::Message&) {
        EXPECT_EQ(State().dirMaximum, 0);
        EXPECT_EQ(State().track, "Current Track:");
    };

    window->btnRip->click();

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Download complete!");
    EXPECT_TRUE(folder.entries().empty());
    ExpectIdle();
}

// Port 1 is never contacted. A maximum of 7 that stays in place shows the bars are not touched
// before a folder has been chosen.
TEST_F(DownloadWindowTest, CancelledFolderDialogChangesNothing) {
    AppendLines(*window->Memo1, {"http://127.0.0.1:1/a.mp3"});
    window->pbDir->setMaximum(7);

    window->btnRip->click();

    EXPECT_EQ(dialogs->folderTitles.size(), 1);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(window->pbDir->maximum(), 7);
    ExpectIdle();
}

// The head declares 10,000 bytes, and the body follows 50 ms later. At the completion box pbTrack
// must read 100.
TEST_F(DownloadWindowTest, FileBarFollowsTheDeclaredLength) {
    const std::string body(10'000, 'x');
    ScriptedServer server([&](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");
        connection.pause(std::chrono::milliseconds(50));
        connection.send(body);
    });
    AppendLines(*window->Memo1, {QString::fromStdString(server.url("/long.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    dialogs->onMessage = [&](const FakeDialogs::Message&) { EXPECT_EQ(State().trackValue, 100); };

    window->btnRip->click();

    EXPECT_EQ(ReadFileContent(folder.path() / "long.mp3"), body);
    ExpectIdle();
}

// The server sends 4 of the 8 declared bytes, then stalls for two seconds. The 500 ms timer
// records whether it ran during that stall, which is true only if the run handles events while it
// waits.
TEST_F(DownloadWindowTest, TheWindowHandlesEventsWhileTheServerStalls) {
    std::atomic<bool> stalling{false};
    ScriptedServer server([&](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nfour");
        stalling = true;
        connection.pause(std::chrono::seconds(2));
        stalling = false;
        connection.send("more");
    });
    AppendLines(*window->Memo1, {QString::fromStdString(server.url("/slow.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    std::optional<bool> handledWhileStalling;
    QTimer::singleShot(std::chrono::milliseconds(500), [&] { handledWhileStalling = stalling.load(); });

    window->btnRip->click();

    ASSERT_TRUE(handledWhileStalling.has_value());
    EXPECT_TRUE(*handledWhileStalling) << "the posted event waited for the stall to end";
    EXPECT_EQ(ReadFileContent(folder.path() / "slow.mp3"), "fourmore");
}

// The bar is readCount times 100 divided by contentLength, rounded down. For example, 100 of 200
// gives 50, and 29,999,999 of 30,000,000 gives 99. That second product, about 3e9, overflows a
// 32-bit int. A length of 0 or -1 leaves the bar at 7.
TEST_F(DownloadWindowTest, ProgressReportMovesTheFileBarAndHandlesPendingEvents) {
    struct Case {
        std::int64_t contentLength, readCount;
        int bar;  // pbTrack afterwards, starting from 7
    };
    const Case cases[] = {
        {200, 100, 50},
        {30'000'000, 29'999'999, 99},  // the product passes 2^31
        {std::int64_t(1) << 40, (std::int64_t(1) << 40) - 1, 99},
        {100, 100, 100},
        {0, 5, 7},  // no length known: the bar stays
        {-1, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readCount << " of " << c.contentLength);
        window->pbTrack->setValue(7);
        bool handled = false;
        // This queued call runs only if ReportProgress processes pending events.
        QMetaObject::invokeMethod(window.get(), [&handled] { handled = true; }, Qt::QueuedConnection);

        ReportProgress(c.contentLength, c.readCount);

        EXPECT_EQ(window->pbTrack->value(), c.bar);
        EXPECT_TRUE(handled) << "pending events are handled";
    }
}

// The first 1,000 characters of `text` and "…", or `text` when it is no longer.
QString FirstThousandCharacters(const QString& text) {
    // Counting in UTF-32 makes a character outside the Basic Multilingual Plane count once, not as
    // two UTF-16 units.
    const std::u32string characters = text.toStdU32String();
    if (characters.size() <= 1000)
        return text;
    return QString::fromStdU32String(characters.substr(0, 1000)) + QString::fromUtf8("\xE2\x80\xA6");
}

// The first link's name is too long to create, so its failure text and the label show both the
// link and the path cut to 1,000 characters. The second link keeps its 1,500-character directory
// in the request but is saved as song.mp3 in the deep folder. The five 250-character levels make
// that path longer than 1,000 characters, so it too is shown cut.
TEST_F(DownloadWindowTest, LongLinksAndPathsAreShownCutButUsedWhole) {
    ScriptedServer server(ServeFiles);
    // A name far too long for any file system, of characters beyond the Basic Multilingual Plane.
    QString hugeName;
    for (int i = 0; i < 250'000; ++i)
        hugeName += QString::fromUtf8("\xF0\x9F\x8E\xB5");
    const QString hugeLink = QString::fromStdString(server.url("/")) + hugeName + ".mp3";
    const QString longLink = QString::fromStdString(server.url("/" + std::string(1500, 'd') + "/song.mp3"));
    auto deepFolder = folder.path();
    for (int level = 0; level < 5; ++level)
        deepFolder /= std::string(250, 'f');
    std::filesystem::create_directories(deepFolder);
    AppendLines(*window->Memo1, {hugeLink, longLink});
    dialogs->folderAnswers = {QString::fromStdString(deepFolder.string())};
    QStringList tracks;
    dialogs->onMessage = [&](const FakeDialogs::Message&) { tracks << window->trkLabel->text(); };

    window->btnRip->click();

    const QString hugePath = QString::fromStdString(deepFolder.string()) + "/" + hugeName + ".mp3";
    const QString longPath = QString::fromStdString((deepFolder / "song.mp3").string());
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text, "Failed to download " + FirstThousandCharacters(hugeLink) +
                                             ": Unable to create file \"" + FirstThousandCharacters(hugePath) +
                                             "\": File name too long");
    EXPECT_EQ(tracks, QStringList({"Current Track: " + FirstThousandCharacters(hugePath),
                                   "Current Track: " + FirstThousandCharacters(longPath)}));
    EXPECT_EQ(ReadFileContent(deepFolder / "song.mp3"), "body of /" + std::string(1500, 'd') + "/song.mp3");
}

// The close is posted before the click and arrives during the run. At each box the window must
// still be visible and a modal loop must still be able to run. Then exec must return 0 once the
// run has finished.
TEST_F(DownloadWindowTest, ClosingTheWindowDuringARunEndsTheProgramOnlyAfterIt) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    AppendLines(*window->Memo1, {base + "a.mp3", base + "missing.mp3", base + "b.mp3"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    struct AtMessage {
        bool windowVisible, boxCanWait;
    };
    std::vector<AtMessage> atMessage;
    dialogs->onMessage = [&](const FakeDialogs::Message&) { atMessage.push_back({window->isVisible(), ModalLoopRuns()}); };
    bool stillRunning = false;
    QTimer::singleShot(0, window.get(), [&] {
        // As the window manager's close button does; it arrives at the run's first pass over the events.
        QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
        window->btnRip->click();
        EXPECT_TRUE(window->btnRip->isEnabled()) << "the run went to its end";
    });
    QTimer::singleShot(10'000, qApp, [&] { stillRunning = true; QCoreApplication::exit(1); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(stillRunning) << "the close was forgotten";

    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text, "Failed to download " + base + "missing.mp3: Unexpected response status code: 404");
    EXPECT_EQ(dialogs->messages[1].text, "Download complete!");
    for (const AtMessage& at : atMessage) {
        EXPECT_TRUE(at.windowVisible);
        EXPECT_TRUE(at.boxCanWait);
    }
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.mp3", "b.mp3"}));
    ExpectIdle();
}

// An error that leaves the run (here: no memory for a failure box) is reported by the default
// error box; then the buttons are back, and the close asked for during the run is carried out.
TEST_F(DownloadWindowTest, AnErrorThatEndsTheRunLeavesAWindowThatCanBeClosed) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    AppendLines(*window->Memo1, {base + "missing.mp3", base + "a.mp3"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    // The first link fails, so the first box throws. That ends the run before a.mp3 is fetched.
    dialogs->onMessage = [](const FakeDialogs::Message&) { throw std::bad_alloc(); };
    QString reported;
    bool windowShownWithTheBox = false;
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        reported = box->text();
        windowShownWithTheBox = window->isVisible();
        box->button(QMessageBox::Ok)->click();
    });
    // Called straight from the timer: an error thrown through Qt's widget code, which is built
    // without exceptions, would leak what that code holds on the way.
    QTimer::singleShot(0, window.get(), [&] {
        QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
        // DownloadFiles is called directly, so the bad_alloc travels up to the timer's slot and
        // from there to the default error box.
        window->DownloadFiles();
    });
    bool stillRunning = false;
    QTimer::singleShot(10'000, qApp, [&] { stillRunning = true; QCoreApplication::exit(1); });

    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(stillRunning) << "the close was never carried out";

    EXPECT_TRUE(reported.startsWith("std::bad_alloc.\n\nPress OK")) << reported.toStdString();
    EXPECT_TRUE(windowShownWithTheBox) << "the window closed before the error was shown";
    // After the box, the posted close has hidden the window, yet the buttons are enabled again.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(State().buttonsEnabled);
    EXPECT_TRUE(folder.entries().empty()) << "the run ended at the first link";
}
