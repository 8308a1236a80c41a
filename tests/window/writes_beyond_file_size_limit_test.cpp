// Under a file-size limit, a download that outgrows it is a link that fails, not the program's
// end: the write fails, nothing of the download stays in the folder, and the run goes on.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "child_download.h"
#include "file_size_limit.h"
#include "nameless_files.h"
#include "scripted_server.h"
#include "temp_dir.h"
#include "unfinished_download_removal.h"
#include "vorn/download_client.h"
#include "writes_beyond_file_size_limit.h"

namespace {

using namespace std::chrono_literals;
using vorn::test::FolderState;
using vorn::test::ScriptedServer;

// Where the download is written: a nameless file (error 0), or the hidden part file that a file
// system refusing nameless files with `namelessError` leads to.
struct Road {
    std::string name;
    int namelessError;
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

class FileSizeLimitTest : public testing::TestWithParam<Road> {};

TEST_P(FileSizeLimitTest, FailsTheLinkAndLeavesTheFolderAsItWas) {
    // The body comes after the head, so that it is written where a long one is.
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 30000\r\n\r\n");
        connection.pause(50ms);
        connection.send(std::string(30000, 'b'));
    });
    vorn::test::TempDir folder;
    const std::string target = folder.file("song.mp3");
    vorn::test::WriteFileContent(target, "old content");
    const auto before = FolderState(folder.path());
    const int namelessError = GetParam().namelessError;

    const std::string result = vorn::test::RunWithFileSizeLimit(
        10000,
        [namelessError] {
            failWritesBeyondFileSizeLimit();
            removeUnfinishedDownloadOnEnd();
            vorn::test::RefuseNamelessFiles(namelessError);
        },
        [&] {
            vorn::DownloadClient().Get(server.url("/song.mp3"), target);
            return std::string("saved");
        });

    EXPECT_EQ(result, "Unable to write file \"" + target + "\": File too large");
    EXPECT_EQ(FolderState(folder.path()), before);
}

// The programs that Vorn starts, such as the browser of the maker's link, do not inherit the way
// Vorn meets the limit: SIGXFSZ is not ignored in them.
TEST(FileSizeLimit, ProgramsStartedLaterMeetTheLimitAsAnywhere) {
    const pid_t child = ::fork();
    if (child == 0) {
        failWritesBeyondFileSizeLimit();
        // Exits with 1 when SIGXFSZ (25) is among the signals the shell ignores.
        ::execl("/bin/sh", "sh", "-c", "mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status); exit $(( (0x$mask >> 24) & 1 ))",
                static_cast<char*>(nullptr));
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

INSTANTIATE_TEST_SUITE_P(Roads, FileSizeLimitTest,
                         testing::Values(Road{"NamelessFile", 0}, Road{"HiddenPartFile", EOPNOTSUPP}),
                         [](const testing::TestParamInfo<Road>& info) { return info.param.name; });

}  // namespace
