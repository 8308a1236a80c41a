// On a file system that cannot make nameless files, an unfinished download's hidden file goes
// with the program however it is asked to end, and the program still ends as it was asked to.
#include <gtest/gtest.h>
#include <sys/resource.h>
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

// How the program is ended: by a signal from outside, or by what it does itself when the first
// body bytes arrive, where its event handling runs.
struct Ending {
    std::string name;
    int signal;        // 0 when it ends itself
    void (*atBody)();  // null when a signal ends it
    int exitCode;      // when it ends itself
};

Ending BySignal(std::string name, int signal) { return {std::move(name), signal, nullptr, 0}; }
Ending ByItself(std::string name, void (*atBody)(), int exitCode) { return {std::move(name), 0, atBody, exitCode}; }

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class EndedDownloadTest : public testing::Test {
protected:
    EndedDownloadTest() { vorn::test::WriteFileContent(folder.file("song.mp3"), "old content"); }

    // A download into song.mp3 in a child process that prepared as the program does; `first`
    // runs in it before. The child leaves no core file, whatever ends it.
    ChildDownload Start(std::function<void()> first, std::function<void()> atBody = {}) {
        return ChildDownload(server.url("/song.mp3"), folder.file("song.mp3"),
                             {[first] {
                                  const rlimit noCoreFile{0, 0};
                                  ::setrlimit(RLIMIT_CORE, &noCoreFile);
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
    const Ending& ending = GetParam();
    const auto before = FolderState(folder.path());
    ChildDownload child = Start({}, ending.atBody);
    ASSERT_TRUE(child.WaitForBody());
    if (ending.signal != 0) {
        EXPECT_EQ(FolderState(folder.path()).size(), before.size() + 1) << "the hidden file while the body arrives";
    }

    const int status = child.End(ending.signal);

    if (ending.signal == 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == ending.exitCode) << "wait status " << status;
    } else {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending.signal) << "wait status " << status;
    }
    EXPECT_EQ(FolderState(folder.path()), before);
}

// DisplayLost: exit(1), the way Qt's X11 platform ends a program whose display connection broke.
// Aborted: Abort in the default error box.
INSTANTIATE_TEST_SUITE_P(Endings, EndingTest,
                         testing::Values(BySignal("Terminated", SIGTERM), BySignal("Interrupted", SIGINT),
                                         BySignal("HungUp", SIGHUP), BySignal("Quit", SIGQUIT),
                                         BySignal("User1", SIGUSR1), BySignal("User2", SIGUSR2),
                                         BySignal("Alarm", SIGALRM), BySignal("FirstRealTime", SIGRTMIN),
                                         BySignal("LastRealTime", SIGRTMAX),
                                         ByItself("DisplayLost", [] { std::exit(1); }, 1),
                                         ByItself("Aborted", endAtOnce, 0)),
                         [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

// What the program was started with for a signal: ignored (nohup), or a handler of its own set
// before (as a profiler sets one for SIGPROF).
struct StartDisposition {
    std::string name;
    int signal;
    void (*handler)(int);
};

void PrintTo(const StartDisposition& disposition, std::ostream* out) { *out << disposition.name; }

void GoOn(int) {}

class StartDispositionTest : public EndedDownloadTest, public testing::WithParamInterface<StartDisposition> {};

// The program outlives the signal; the signal that follows finds it still there.
TEST_P(StartDispositionTest, StaysInPlace) {
    const StartDisposition& disposition = GetParam();
    const auto before = FolderState(folder.path());
    ChildDownload child = Start([disposition] { std::signal(disposition.signal, disposition.handler); });
    ASSERT_TRUE(child.WaitForBody());
    child.Signal(disposition.signal);

    const int status = child.End(SIGTERM);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_EQ(FolderState(folder.path()), before);
}

// Each signal is below SIGTERM, so that it is taken first even when both are waiting.
INSTANTIATE_TEST_SUITE_P(Dispositions, StartDispositionTest,
                         testing::Values(StartDisposition{"HangUpIgnored", SIGHUP, SIG_IGN},
                                         StartDisposition{"User1Handled", SIGUSR1, GoOn}),
                         [](const testing::TestParamInfo<StartDisposition>& info) { return info.param.name; });

}  // namespace
