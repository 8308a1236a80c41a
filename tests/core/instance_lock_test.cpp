#include "vorn/instance_lock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "temp_dir.h"
#include "vorn/private_folder.h"
#include "vorn/runtime_folder.h"
#include "vorn/unique_fd.h"

namespace vorn {
namespace {

constexpr const char* kName = "Vorn1Mutex";

// Points XDG_RUNTIME_DIR at a private folder for the test's life and puts the old value back.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        if (old_) setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
    }
    const std::filesystem::path& path() const { return folder_.path(); }

private:
    test::TempDir folder_;
    std::optional<std::string> old_;
};

// One end of a pipe per direction, so a forked holder and the test can wait for each other.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe(ends) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Exit codes of a forked opener.
constexpr int kOpenedFirst = 10;
constexpr int kOpenedExisting = 11;
constexpr int kOpenFailed = 12;

// In a forked child: waits for `start` to close, opens the lock, reports through `ready`, then
// holds the lock until `release` closes (or the child is killed).
[[noreturn]] void OpenAndHold(Pipe& start, Pipe& ready, Pipe& release) {
    start.CloseWrite();
    release.CloseWrite();
    ready.CloseRead();
    char byte;
    while (::read(start.read, &byte, 1) > 0) {
    }
    auto opened = InstanceLock::CreateOrOpen(kName);
    const char outcome = !opened.lock ? 'f' : opened.existed ? 'e' : 'n';
    if (::write(ready.write, &outcome, 1) != 1) _exit(kOpenFailed);
    while (::read(release.read, &byte, 1) > 0) {
    }
    _exit(!opened.lock ? kOpenFailed : opened.existed ? kOpenedExisting : kOpenedFirst);
}

int ExitCodeOf(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(InstanceLock, ASecondOpenSeesItUntilTheFirstHolderCloses) {
    PrivateRuntimeDir runtime;
    auto first = InstanceLock::CreateOrOpen(kName);
    ASSERT_NE(first.lock, nullptr);
    EXPECT_FALSE(first.existed);

    auto second = InstanceLock::CreateOrOpen(kName);
    ASSERT_NE(second.lock, nullptr);
    EXPECT_TRUE(second.existed);

    first.lock.reset();
    // The refused second holder still holds it, as a refused copy does while its warning is open.
    EXPECT_TRUE(InstanceLock::CreateOrOpen(kName).existed);

    second.lock.reset();
    auto again = InstanceLock::CreateOrOpen(kName);
    ASSERT_NE(again.lock, nullptr);
    EXPECT_FALSE(again.existed);
}

TEST(InstanceLock, OtherNamesAreOtherLocks) {
    PrivateRuntimeDir runtime;
    auto vorn = InstanceLock::CreateOrOpen(kName);
    auto other = InstanceLock::CreateOrOpen("Other");
    ASSERT_NE(other.lock, nullptr);
    EXPECT_FALSE(other.existed);
}

TEST(InstanceLock, AKilledHolderReleasesIt) {
    PrivateRuntimeDir runtime;
    Pipe start, ready, release;
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) OpenAndHold(start, ready, release);
    start.CloseWrite();
    ready.CloseWrite();
    char outcome = 0;
    ASSERT_EQ(::read(ready.read, &outcome, 1), 1);
    EXPECT_EQ(outcome, 'n');

    EXPECT_TRUE(InstanceLock::CreateOrOpen(kName).existed);
    kill(holder, SIGKILL);
    EXPECT_EQ(ExitCodeOf(holder), -1);

    auto after = InstanceLock::CreateOrOpen(kName);
    ASSERT_NE(after.lock, nullptr);
    EXPECT_FALSE(after.existed);
}

TEST(InstanceLock, OfManySimultaneousOpensExactlyOneFindsItFree) {
    PrivateRuntimeDir runtime;
    constexpr int kOpeners = 24;
    Pipe start, ready, release;
    std::vector<pid_t> openers;
    for (int i = 0; i < kOpeners; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) OpenAndHold(start, ready, release);
        openers.push_back(child);
    }
    ready.CloseWrite();
    start.CloseWrite();  // lets them all go at once
    for (int i = 0; i < kOpeners; ++i) {
        char outcome;
        ASSERT_EQ(::read(ready.read, &outcome, 1), 1);
    }
    release.CloseWrite();

    int first = 0, existing = 0;
    for (pid_t child : openers) {
        const int code = ExitCodeOf(child);
        first += code == kOpenedFirst;
        existing += code == kOpenedExisting;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(existing, kOpeners - 1);
}

TEST(InstanceLock, IsNotInheritedByAProgramItStarts) {
    PrivateRuntimeDir runtime;
    auto held = InstanceLock::CreateOrOpen(kName);
    ASSERT_NE(held.lock, nullptr);
    const auto lockFile = (runtime.path() / (std::string(kName) + ".lock")).string();
    // The started program lists its open files; the lock file must not be among them.
    const std::string script = "for f in /proc/self/fd/*; do readlink \"$f\"; done | grep -qxF \"$0\"";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", script.c_str(), lockFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    EXPECT_EQ(ExitCodeOf(child), 1) << "the lock file is open in the started program";
}

// Paths that are no runtime folder of ours; `base` is where one of someone else's can be made.
std::vector<std::string> UnusableRuntimeDirs(const std::filesystem::path& base) {
    std::vector<std::string> unusable = {"", "relative/dir", "/proc/version", "/no/such/dir"};
    if (geteuid() == 0) {
        const auto theirs = base / "theirs";
        EXPECT_EQ(mkdir(theirs.c_str(), 0700), 0);
        EXPECT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        unusable.push_back(theirs.string());
    } else {
        unusable.push_back("/");
    }
    return unusable;
}

bool IsOwnFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid();
}

TEST(InstanceLock, AnUnusableRuntimeDirLeadsToTheSameLockAsNone) {
    PrivateRuntimeDir runtime;
    unsetenv("XDG_RUNTIME_DIR");
    auto held = InstanceLock::CreateOrOpen("VornFallbackTest");
    ASSERT_NE(held.lock, nullptr);
    for (const std::string& dir : UnusableRuntimeDirs(runtime.path())) {
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        auto opened = InstanceLock::CreateOrOpen("VornFallbackTest");
        ASSERT_NE(opened.lock, nullptr) << dir;
        EXPECT_TRUE(opened.existed) << dir;
    }
    // Not every machine has a runtime folder under /run/user; without one the lock is in /tmp.
    const std::string uid = std::to_string(geteuid());
    const std::string runUser = "/run/user/" + uid;
    const std::string folder = IsOwnFolder(runUser) ? runUser : "/tmp/vorn-" + uid;
    EXPECT_TRUE(std::filesystem::exists(folder + "/VornFallbackTest.lock")) << folder;
    if (folder != runUser) {
        struct stat status {};
        ASSERT_EQ(lstat(folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0700u);
    }
}

// True when `fd` is the folder at `path`.
bool Refers(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

TEST(RuntimeFolder, IsTheFirstCandidateOfOursElseThePrivateFallback) {
    test::TempDir base;
    const std::string xdg = base.file("xdg"), runUser = base.file("run-user"), fallback = base.file("fallback");
    ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(runUser.c_str(), 0700), 0);
    struct Case {
        std::vector<std::string> candidates;
        std::string opened;
    };
    std::vector<Case> cases = {{{xdg, runUser}, xdg}, {{runUser}, runUser}, {{}, fallback}};
    for (const std::string& unusable : UnusableRuntimeDirs(base.path())) {
        cases.push_back({{unusable, runUser}, runUser});
        cases.push_back({{unusable}, fallback});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.candidates));
        const UniqueFd folder(OpenRuntimeFolder(c.candidates, fallback));
        ASSERT_TRUE(folder.Valid());
        EXPECT_TRUE(Refers(folder.Get(), c.opened)) << c.opened;
        EXPECT_NE(fcntl(folder.Get(), F_GETFD) & FD_CLOEXEC, 0);
    }
    struct stat status {};
    ASSERT_EQ(lstat(fallback.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(InstanceLock, RefusesANameThatIsNoPlainFileName) {
    PrivateRuntimeDir runtime;
    EXPECT_EQ(InstanceLock::CreateOrOpen("").lock, nullptr);
    EXPECT_EQ(InstanceLock::CreateOrOpen("../escape").lock, nullptr);
}

class PrivateFolderTest : public testing::Test {
protected:
    std::optional<mode_t> OpenedMode(const std::filesystem::path& path) {
        const UniqueFd folder = OpenPrivateFolder(path.string());
        if (!folder.Valid()) return std::nullopt;
        struct stat status {};
        fstat(folder.Get(), &status);
        EXPECT_NE(fcntl(folder.Get(), F_GETFD) & FD_CLOEXEC, 0);
        return status.st_mode & 0777;
    }
    test::TempDir base_;
};

TEST_F(PrivateFolderTest, CreatesAMissingFolderForTheOwnerOnly) {
    const mode_t oldMask = umask(0);
    const auto mode = OpenedMode(base_.path() / "new");
    umask(oldMask);
    EXPECT_EQ(mode, std::optional<mode_t>(0700));
}

TEST_F(PrivateFolderTest, AcceptsAnExistingPrivateFolder) {
    const auto folder = base_.path() / "mine";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(OpenedMode(folder), std::optional<mode_t>(0700));
}

TEST_F(PrivateFolderTest, RefusesAFolderOthersCanEnter) {
    const auto folder = base_.path() / "open";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(OpenedMode(folder), std::nullopt);
}

TEST_F(PrivateFolderTest, RefusesASymbolicLinkEvenToAPrivateFolder) {
    const auto target = base_.path() / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    std::filesystem::create_directory_symlink(target, base_.path() / "link");
    EXPECT_EQ(OpenedMode(base_.path() / "link"), std::nullopt);
}

TEST_F(PrivateFolderTest, RefusesAFile) {
    test::WriteFileContent(base_.path() / "file", "x");
    EXPECT_EQ(OpenedMode(base_.path() / "file"), std::nullopt);
}

TEST_F(PrivateFolderTest, RefusesAFolderOfAnotherOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to someone else";
    const auto folder = base_.path() / "theirs";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(OpenedMode(folder), std::nullopt);
}

}  // namespace
}  // namespace vorn
