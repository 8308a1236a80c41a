// On a file system that cannot make nameless files, an unfinished download's hidden file goes
// with the program however it is asked to end, and the program still ends as it was asked to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "child_download.h"
#include "nameless_files.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "unfinished_download_removal.h"

namespace {

using namespace std::chrono_literals;
using vorn::test::ChildDownload;
using vorn::test::FolderState;
using vorn::test::ScriptedServer;
using vorn::test::TempDir;

// The head, then the first part of the body, then nothing while the client stays.
void StallMidBody(ScriptedServer::Connection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n");
    connection.pause(100ms);
    connection.send(std::string(5000, 'b'));
    connection.pause(60s);
}

// How the program is ended: by a signal, or (0) by exit(1) from inside the transfer's event
// handling, the way Qt's X11 platform ends a program whose display connection broke.
struct Ending {
    std::string name;
    int signal;
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndedDownloadTest : public testing::Test {
protected:
    EndedDownloadTest() { vorn::test::WriteFileContent(folder.file("song.mp3"), "old content"); }

    // A download into song.mp3 in a child process that prepared as the program does; `first`
    // runs in it before.
    ChildDownload Start(std::function<void()> first, std::function<void()> atBody = {}) {
        return ChildDownload(server.url("/song.mp3"), folder.file("song.mp3"),
                             {[first] {
                                  if (first) first();
                                  removeUnfinishedDownloadOnEnd();
                                  vorn::test::RefuseNamelessFiles(EOPNOTSUPP);
                              },
                              std::move(atBody)});
    }

    ScriptedServer server{StallMidBody};
    TempDir folder;
};

class EndingTest : public EndedDownloadTest, public testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, LeavesTheFolderAsItWas) {
    const int signal = GetParam().signal;
    const auto before = FolderState(folder.path());
    ChildDownload child = Start({}, signal == 0 ? std::function<void()>([] { std::exit(1); }) : nullptr);
    ASSERT_TRUE(child.WaitForBody());
    if (signal != 0) {
        EXPECT_EQ(FolderState(folder.path()).size(), before.size() + 1) << "the hidden file while the body arrives";
    }

    const int status = child.End(signal);

    if (signal == 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
    }
    EXPECT_EQ(FolderState(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         testing::Values(Ending{"Terminated", SIGTERM}, Ending{"Interrupted", SIGINT},
                                         Ending{"HungUp", SIGHUP}, Ending{"DisplayLost", 0}),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

// Started with SIGHUP ignored (nohup), the program outlives a hang-up; the signal that
// follows finds it still there.
TEST_F(EndedDownloadTest, AHangUpIgnoredFromTheStartStaysIgnored) {
    const auto before = FolderState(folder.path());
    ChildDownload child = Start([] { std::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(child.WaitForBody());
    child.Signal(SIGHUP);

    const int status = child.End(SIGTERM);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(FolderState(folder.path()), before);
}

}  // namespace
