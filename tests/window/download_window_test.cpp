#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "scripted_server.h"
#include "temp_dir.h"
#include "window_fixture.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Answers /missing.mp3 with 404 and every other path with a body naming the path.
void ServeFiles(ScriptedServer::Connection& connection) {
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
    return loop.exec() == 7;
}

struct WindowState {
    bool buttonsEnabled;
    int dirValue, dirMaximum, trackValue;
    QString track;
};

}  // namespace

class DownloadWindowTest : public WindowTest {
protected:
    WindowState State() const {
        const bool enabled = window->btnURL->isEnabled() && window->btnClear->isEnabled() &&
                             window->btnRip->isEnabled() && window->btnQuit->isEnabled();
        const bool disabled = !window->btnURL->isEnabled() && !window->btnClear->isEnabled() &&
                              !window->btnRip->isEnabled() && !window->btnQuit->isEnabled();
        EXPECT_TRUE(enabled || disabled) << "the four buttons change together";
        return {enabled, window->pbDir->value(), window->pbDir->maximum(), window->pbTrack->value(), window->trkLabel->text()};
    }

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
    window->Memo1->appendLines({base + "a.mp3", secure + "missing.mp3", base + "dir/b%20c.ogg?x=1"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    std::vector<WindowState> atMessage;
    dialogs->onMessage = [&](const FakeDialogs::Message&) { atMessage.push_back(State()); };

    window->btnRip->click();

    EXPECT_EQ(dialogs->folderTitles, QStringList{"Select Download Folder"});
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].text,
              "Failed to download " + base + "missing.mp3: Unexpected response status code: 404");
    EXPECT_EQ(dialogs->messages[0].icon, QMessageBox::Critical);
    EXPECT_EQ(atMessage[0].dirValue, 1) << "the failure box comes before the bar moves on";
    EXPECT_FALSE(atMessage[0].buttonsEnabled);

    EXPECT_EQ(dialogs->messages[1].text, "Download complete!");
    EXPECT_EQ(dialogs->messages[1].caption, "Vorn by Oxblen");
    EXPECT_EQ(dialogs->messages[1].icon, QMessageBox::Information);
    EXPECT_EQ(atMessage[1].dirValue, 3);
    EXPECT_EQ(atMessage[1].dirMaximum, 3);
    EXPECT_FALSE(atMessage[1].buttonsEnabled);
    EXPECT_EQ(atMessage[1].track, QString::fromStdString("Current Track: " + (folder.path() / "b c.ogg?x=1").string()));

    EXPECT_EQ(ReadFile(folder.path() / "a.mp3"), "body of /a.mp3");
    EXPECT_EQ(ReadFile(folder.path() / "b c.ogg?x=1"), "body of /dir/b%20c.ogg?x=1");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"a.mp3", "b c.ogg?x=1"}));
    ExpectIdle();
    EXPECT_EQ(window->pbDir->maximum(), 3);
}

TEST_F(DownloadWindowTest, UnsafeOrUndecodableNamesAreReportedAndTheRunGoesOn) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    window->Memo1->appendLines({base + "..%2F..%2Fescape.mp3", base + "100%zz.mp3", base + "ok.mp3"});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};

    window->btnRip->click();

    ASSERT_EQ(dialogs->messages.size(), 3u);
    EXPECT_TRUE(dialogs->messages[0].text.startsWith("Failed to download " + base + "..%2F..%2Fescape.mp3: "));
    EXPECT_EQ(dialogs->messages[1].text, "Failed to download " + base + "100%zz.mp3: \"$zz\" is an invalid integer");
    EXPECT_EQ(dialogs->messages[2].text, "Download complete!");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"ok.mp3"});
    ExpectIdle();
}

TEST_F(DownloadWindowTest, FolderNamedWithAPercentSignIsUsedAsChosen) {
    ScriptedServer server(ServeFiles);
    const auto hits = folder.path() / "100% Hits %41";
    std::filesystem::create_directory(hits);
    window->Memo1->appendLines({QString::fromStdString(server.url("/a&b.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(hits.string())};

    window->btnRip->click();

    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].text, "Download complete!");
    EXPECT_EQ(ReadFile(hits / "a&b.mp3"), "body of /a&b.mp3");
}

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

TEST_F(DownloadWindowTest, CancelledFolderDialogChangesNothing) {
    window->Memo1->appendLines({"http://127.0.0.1:1/a.mp3"});
    window->pbDir->setMaximum(7);

    window->btnRip->click();

    EXPECT_EQ(dialogs->folderTitles.size(), 1);
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_EQ(window->pbDir->maximum(), 7);
    ExpectIdle();
}

TEST_F(DownloadWindowTest, FileBarFollowsTheDeclaredLength) {
    const std::string body(10'000, 'x');
    ScriptedServer server([&](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");
        connection.pause(std::chrono::milliseconds(50));
        connection.send(body);
    });
    window->Memo1->appendLines({QString::fromStdString(server.url("/long.mp3"))});
    dialogs->folderAnswers = {QString::fromStdString(folder.path().string())};
    dialogs->onMessage = [&](const FakeDialogs::Message&) { EXPECT_EQ(State().trackValue, 100); };

    window->btnRip->click();

    EXPECT_EQ(ReadFile(folder.path() / "long.mp3"), body);
    ExpectIdle();
}

TEST_F(DownloadWindowTest, ClosingTheWindowDuringARunEndsTheProgramOnlyAfterIt) {
    ScriptedServer server(ServeFiles);
    const QString base = QString::fromStdString(server.url("/"));
    window->Memo1->appendLines({base + "a.mp3", base + "missing.mp3", base + "b.mp3"});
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
