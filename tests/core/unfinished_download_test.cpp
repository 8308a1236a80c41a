// Where a download lives until it is complete: a nameless file where the file system can make
// one and /proc can name it, a hidden part file beside the target elsewhere. The target takes
// the finished file's content at once, with the permission bits of the file it replaces; an
// unfinished download shows nothing in the folder, and leaves nothing there however its
// process ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "child_download.h"
#include "nameless_files.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "vorn/download_client.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FolderState;
using test::ScriptedServer;
using test::WriteFileContent;
using State = std::map<std::string, std::string>;

const std::string kBody(20'000, 'n');

// The head, then after a pause the first part of the body, then after another the rest: the
// transfer is under way and has body bytes in hand while the server waits.
ScriptedServer::Handler HeadThenBodyInTwo(std::chrono::milliseconds stall) {
    return [stall](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody.size()) + "\r\n\r\n");
        connection.pause(100ms);
        connection.send(kBody.substr(0, 5000));
        connection.pause(stall);
        connection.send(kBody.substr(5000));
    };
}

mode_t Permissions(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 0777;
}

mode_t NewFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A folder path of exactly `length` bytes under `root`, made of names of at most 200 bytes.
fs::path LongFolder(const fs::path& root, std::size_t length) {
    std::string path = root.string();
    while (length - path.size() > 202) path += "/" + std::string(200, 'd');
    path += '/';
    path.append(length - path.size(), 'e');
    fs::create_directories(path);
    return path;
}

// The road a download's file takes: nameless, or refused with the errno that open(2) gives on
// a file system that cannot make nameless files, and hidden beside the target instead.
struct Road {
    std::string name;
    int refusal;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class FileRoadTest : public testing::TestWithParam<Road> {
protected:
    FileRoadTest() : refused_(GetParam().refusal) {}

    bool Nameless() const { return GetParam().refusal == 0; }

    // Downloads into `path`; returns the failure's message, or "" on success. `duringBody` sees
    // the folder as it is while the body arrives.
    std::string Download(const std::string& link, const std::string& path, State* duringBody = nullptr) {
        DownloadClient client({2s, 5s});
        client.OnDataReceived = [&](std::int64_t length, std::int64_t) {
            if (length > 0 && duringBody && duringBody->empty()) *duringBody = FolderState(fs::path(path).parent_path());
        };
        try {
            client.Get(link, path);
        } catch (const FetchError& error) {
            return error.what();
        }
        return "";
    }

    test::NamelessFilesRefused refused_;
    test::TempDir dir_;
};

TEST_P(FileRoadTest, AFinishedDownloadTakesTheNameAndTheReplacedFilesPermissionBits) {
    ScriptedServer server(HeadThenBodyInTwo(100ms));
    const std::string target = dir_.file("song.mp3");
    WriteFileContent(dir_.file("other.mp3"), "other");

    State duringBody;
    ASSERT_EQ(Download(server.url("/song.mp3"), target, &duringBody), "");
    ASSERT_EQ(duringBody.size(), Nameless() ? 1u : 2u) << "the folder while the body arrived";
    if (!Nameless()) {
        EXPECT_TRUE(duringBody.begin()->first.starts_with(".vorn-")) << duringBody.begin()->first;
    }
    EXPECT_EQ(test::ReadFileContent(target), kBody);
    EXPECT_EQ(Permissions(target), NewFilePermissions());

    for (const mode_t mode : {0600, 0755}) {
        WriteFileContent(target, "old content");
        fs::permissions(target, static_cast<fs::perms>(mode));
        ASSERT_EQ(Download(server.url("/song.mp3"), target), "");
        EXPECT_EQ(test::ReadFileContent(target), kBody);
        EXPECT_EQ(Permissions(target), mode);
    }
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"other.mp3", "song.mp3"}));
}

TEST_P(FileRoadTest, AFailedDownloadLeavesTheFolderAsItWas) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 20000\r\n\r\n" + kBody.substr(0, 5000));
    });
    const std::string target = dir_.file("song.mp3");
    EXPECT_EQ(Download(server.url("/song.mp3"), target), "The connection closed after 5000 of 20000 bytes");
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{});

    WriteFileContent(target, "old content");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const State before = FolderState(dir_.path());
    EXPECT_EQ(Download(server.url("/song.mp3"), target), "The connection closed after 5000 of 20000 bytes");
    EXPECT_EQ(FolderState(dir_.path()), before);
}

// The longest folder path that leaves room for the target's name: the file is reached from the
// folder, never through a longer path of its own.
TEST_P(FileRoadTest, AFolderPathAsLongAsTheSystemAllows) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send(ScriptedServer::Reply(200, "OK", "body of " + connection.requestTarget()));
    });
    const fs::path folder = LongFolder(dir_.path(), 4080);
    const std::string target = (folder / "song.mp3").string();
    ASSERT_EQ(target.size(), 4089u);

    EXPECT_EQ(Download(server.url("/first"), target), "");
    EXPECT_EQ(Download(server.url("/second"), target), "");
    EXPECT_EQ(test::ReadFileContent(target), "body of /second");
    EXPECT_EQ(FolderState(folder).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Roads, FileRoadTest,
                         testing::Values(Road{"Nameless", 0}, Road{"RefusedAsUnsupported", EOPNOTSUPP},
                                         Road{"RefusedByAnOldKernel", EISDIR}, Road{"RefusedAsInvalid", EINVAL}),
                         [](const testing::TestParamInfo<Road>& info) { return info.param.name; });

TEST(UnfinishedDownload, ANamelessFileThatCannotBeMadeForAnotherReasonIsAFailure) {
    test::NamelessFilesRefused refused(EACCES);
    test::TempDir dir;
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send(ScriptedServer::Reply(200, "OK", "never"));
    });
    const std::string target = dir.file("song.mp3");
    EXPECT_THAT([&] { DownloadClient().Get(server.url("/song.mp3"), target); },
                testing::ThrowsMessage<FetchError>("Unable to create file \"" + target + "\": Permission denied"));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{});
    EXPECT_TRUE(server.requestHeads().empty());
}

// How a child that was to hide /proc from itself ends when it cannot.
constexpr int kNoMountNamespace = 77;
constexpr int kProcNotHidden = 78;

// A file that only its owner may read and write, which a download is to replace.
void WriteOldPrivateFile(const std::string& path) {
    WriteFileContent(path, "old content");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

// Gives the calling process a mount namespace of its own in which /proc is an empty folder, as
// it is in a container or chroot without /proc.
void HideProc() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const int error = errno;
        std::perror("unshare(CLONE_NEWNS)");
        ::_exit(error == EPERM ? kNoMountNamespace : kProcNotHidden);
    }
    // Private first, so that the empty /proc stays in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
        std::perror("mount");
        ::_exit(kProcNotHidden);
    }
    if (::access("/proc/self/fd", F_OK) == 0) {
        std::fputs("/proc/self/fd is still there\n", stderr);
        ::_exit(kProcNotHidden);
    }
}

// Without /proc a nameless file cannot be given a name: the download goes into a hidden file
// from the start, instead of arriving whole and then being refused.
TEST(UnfinishedDownload, WithoutProcTheDownloadTakesTheHiddenFilesRoad) {
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send(ScriptedServer::Reply(200, "OK", kBody));
    });
    test::TempDir dir;
    const std::string target = dir.file("song.mp3");
    WriteFileContent(dir.file("other.mp3"), "other");

    for (const bool oldFile : {false, true}) {
        if (oldFile) WriteOldPrivateFile(target);
        test::ChildDownload child(server.url("/song.mp3"), target, {HideProc, {}});
        const int status = child.End(0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMountNamespace) {
            GTEST_SKIP() << "unshare(CLONE_NEWNS) answered EPERM: this test needs a mount namespace of its own";
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
        EXPECT_EQ(test::ReadFileContent(target), kBody);
        EXPECT_EQ(Permissions(target), oldFile ? 0600 : NewFilePermissions());
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"other.mp3", "song.mp3"}));
    }
}

class KilledDownloadTest : public testing::TestWithParam<int> {};

// Whether or not a file of the target's name existed, a process killed in the middle of a
// download leaves the folder exactly as it was.
TEST_P(KilledDownloadTest, LeavesTheFolderAsItWas) {
    const int signal = GetParam();
    ScriptedServer server(HeadThenBodyInTwo(60s));
    test::TempDir dir;
    const std::string target = dir.file("song.mp3");
    WriteFileContent(dir.file("other.mp3"), "other");

    for (const bool oldFile : {false, true}) {
        if (oldFile) WriteOldPrivateFile(target);
        const State before = FolderState(dir.path());
        test::ChildDownload child(server.url("/song.mp3"), target);
        ASSERT_TRUE(child.WaitForBody());
        const int status = child.End(signal);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
        EXPECT_EQ(FolderState(dir.path()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledDownloadTest, testing::Values(SIGKILL, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace vorn
