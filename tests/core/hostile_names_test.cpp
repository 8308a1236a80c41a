// Hostile file names in links, through the real target-path building and transfer: each is
// saved under a plain name inside the chosen folder or refused with a clear message, and
// nothing outside the folder is ever created or changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "scripted_server.h"
#include "temp_dir.h"
#include "vorn/download_client.h"
#include "vorn/target_path.h"
#include "vorn/text.h"
#include "vorn/url_decode.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using test::ScriptedServer;

const std::string kAudio = "audio data";
const std::string kOutside = "outside content";

// What is already at the target before the transfer.
enum class Existing { Nothing, File, Folder, LinkToOutsideFile, LinkToMissingOutsideFile, LinkToOutsideFolder };

struct NameCase {
    std::string path;      // the link's path on the test server
    std::string inFolder;  // the name in the chosen folder, or empty when the link is refused before
    std::string error;     // the refusal's message, or empty; "{target}" stands for the target's path
    Existing existing = Existing::Nothing;
};

void PrintTo(const NameCase& name, std::ostream* out) { *out << "link path \"" << name.path << "\""; }

NameCase Saved(std::string path, std::string name, Existing existing = Existing::Nothing) {
    return {std::move(path), std::move(name), "", existing};
}
NameCase Refused(std::string path, std::string error) { return {std::move(path), "", std::move(error)}; }
// Refused where the target `name` is made in the folder: by the file system or by what is in the way.
NameCase RefusedAt(std::string path, std::string name, std::string error, Existing existing = Existing::Nothing) {
    return {std::move(path), std::move(name), std::move(error), existing};
}

std::string Unsafe(const std::string& name) { return "Unsafe file name \"" + name + "\""; }

const std::string kNoName = "The link names no file";
const std::string kTooLong = "Unable to create file \"{target}\": File name too long";
const std::string kIsFolder = "Unable to create file \"{target}\": Is a directory";

const NameCase kNames[] = {
    // Escapes that would leave the folder.
    Refused("/..%2F..%2Fx.mp3", Unsafe("../../x.mp3")),
    Refused("/%2e%2e", Unsafe("..")),
    Refused("/%2E%2E%2Fx", Unsafe("../x")),
    Refused("/%5C..%5Cx.mp3", Unsafe("\\..\\x.mp3")),
    Refused("/%2Fabs.mp3", Unsafe("/abs.mp3")),
    Refused("/a%2fb.mp3", Unsafe("a/b.mp3")),
    Refused("/%2E%2E%5C%2E%2E%5Cwin.ini", Unsafe("..\\..\\win.ini")),
    Refused("/C:%5Cx.mp3", Unsafe("\\x.mp3")),
    Refused("/x.mp3?to=%2F..%2F", Unsafe("x.mp3?to=/../")),
    Refused("/x.mp3#..%2F..%2Fy", Unsafe("x.mp3#../../y")),
    Refused("/%2e", Unsafe(".")),
    Refused("/.%2E", Unsafe("..")),
    Refused("/%2e.", Unsafe("..")),
    Refused("/.", Unsafe(".")),
    Refused("/..", Unsafe("..")),
    // Zero bytes, which would cut the name short.
    Refused("/a%00b.mp3", Unsafe("a\\0b.mp3")),
    Refused("/x.mp3%00.txt", Unsafe("x.mp3\\0.txt")),
    Refused("/%00", Unsafe("\\0")),
    // Other control bytes, which no one can see or type in a name.
    Refused("/a%01b%1Fc%7F.mp3", Unsafe("a\\x01b\\x1Fc\\x7F.mp3")),
    Refused("/tab%09.mp3", Unsafe("tab\\t.mp3")),
    Refused("/line%0Abreak%0D.mp3", Unsafe("line\\nbreak\\r.mp3")),
    Refused("/esc%1B%5B31m.mp3", Unsafe("esc\\x1B[31m.mp3")),
    // No name at all.
    Refused("/dir/", kNoName),
    Refused("//", kNoName),
    Refused("/x:", kNoName),
    // Escapes that are not escapes.
    Refused("/%zz.mp3", "\"$zz\" is an invalid integer"),
    Refused("/%%32%65", "\"$%3\" is an invalid integer"),
    // Names the file system refuses, refused before anything is fetched.
    RefusedAt("/" + std::string(296, 'a') + ".mp3", std::string(296, 'a') + ".mp3", kTooLong),
    RefusedAt("/" + std::string(252, 'a') + ".mp3", std::string(252, 'a') + ".mp3", kTooLong),
    RefusedAt("/" + std::string(100, 'a') + "%2E%2E%2E.mp3" + std::string(150, 'b'),
              std::string(100, 'a') + "....mp3" + std::string(150, 'b'), kTooLong),
    // What is in the way.
    RefusedAt("/taken.mp3", "taken.mp3", kIsFolder, Existing::Folder),
    RefusedAt("/elsewhere.mp3", "elsewhere.mp3", kIsFolder, Existing::LinkToOutsideFolder),

    // Odd but plain names, saved as they decode, once.
    Saved("/...", "..."),
    Saved("/..mp3", "..mp3"),
    Saved("/.hidden.mp3", ".hidden.mp3"),
    Saved("/%252e%252e", "%2e%2e"),
    Saved("/%252F..%252F", "%2F..%2F"),
    Saved("/%", "%"),
    Saved("/%2", "%2"),
    Saved("/%20", " "),
    Saved("/" + std::string(251, 'a') + ".mp3", std::string(251, 'a') + ".mp3"),
    Saved("/%C3%A9t%C3%A9.mp3", "\xC3\xA9t\xC3\xA9.mp3"),
    Saved("/%FF%FE.mp3", "\xFF\xFE.mp3"),
    Saved("/%C0%AE%C0%AE%C0%AF", "\xC0\xAE\xC0\xAE\xC0\xAF"),
    Saved("/%E2%80%AEevil3pm.mp3", "\xE2\x80\xAE" "evil3pm.mp3"),
    Saved("/~", "~"),
    Saved("/$HOME.mp3", "$HOME.mp3"),
    Saved("/-rf%20*.mp3", "-rf *.mp3"),
    Saved("/x.mp3?name=../../y.mp3", "y.mp3"),
    Saved("/dir/a\\b.mp3", "b.mp3"),
    // What is in the way and may be replaced: a file, and links whose targets stay untouched.
    Saved("/song.mp3", "song.mp3", Existing::File),
    Saved("/linked.mp3", "linked.mp3", Existing::LinkToOutsideFile),
    Saved("/dangling.mp3", "dangling.mp3", Existing::LinkToMissingOutsideFile),
};

// Every entry under `root`, symbolic links not followed: its kind and content or link target.
std::map<std::string, std::string> Listing(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().lexically_relative(root).string();
        if (entry.is_symlink()) entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory()) entries[name] = "folder";
        else entries[name] = "file: " + test::ReadFileContent(entry.path());
    }
    return entries;
}

class HostileNameTest : public testing::TestWithParam<NameCase> {
protected:
    HostileNameTest() {
        fs::create_directory(folder_);
        test::WriteFileContent(outsideFile_, kOutside);
        fs::create_directory(outsideFolder_);
    }

    // Puts what the case needs in the way of the target `name`.
    void Prepare(const std::string& name) {
        const fs::path target = folder_ / name;
        switch (GetParam().existing) {
            case Existing::Nothing: break;
            case Existing::File: test::WriteFileContent(target, "old content"); break;
            case Existing::Folder:
                fs::create_directory(target);
                test::WriteFileContent(target / "inside.mp3", "kept");
                break;
            case Existing::LinkToOutsideFile: fs::create_symlink(outsideFile_, target); break;
            case Existing::LinkToMissingOutsideFile: fs::create_symlink(parent_.path() / "missing.mp3", target); break;
            case Existing::LinkToOutsideFolder: fs::create_symlink(outsideFolder_, target); break;
        }
    }

    // Builds the target and transfers into it as a download run does; returns the message of
    // a refusal or a failure, or "" when the file was saved.
    std::string Download(const std::string& link) {
        try {
            const std::string target = BuildTargetPath(folder_.string(), link);
            DownloadClient({2s, 2s}).Get(link, target);
        } catch (const ConvertError& error) {
            return error.what();
        } catch (const UnsafeFileNameError& error) {
            return error.what();
        } catch (const FetchError& error) {
            return error.what();
        }
        return "";
    }

    test::TempDir parent_;
    const fs::path folder_ = parent_.path() / "chosen";
    const fs::path outsideFile_ = parent_.path() / "outside.mp3";
    const fs::path outsideFolder_ = parent_.path() / "other";
    ScriptedServer server_{[](ScriptedServer::Connection& connection) {
        connection.send(ScriptedServer::Reply(200, "OK", kAudio));
    }};
};

TEST_P(HostileNameTest, SavesInsideTheFolderOrRefuses) {
    const NameCase& name = GetParam();
    if (!name.inFolder.empty()) Prepare(name.inFolder);
    const auto before = Listing(parent_.path());

    const std::string message = Download(server_.url(name.path));

    auto expected = before;
    if (name.error.empty()) {
        EXPECT_EQ(message, "");
        expected["chosen/" + name.inFolder] = "file: " + kAudio;
        EXPECT_EQ(server_.requestHeads().size(), 1u);
    } else {
        EXPECT_EQ(message, ReplaceAll(name.error, "{target}", (folder_ / name.inFolder).string()));
        EXPECT_TRUE(server_.requestHeads().empty()) << "refused before anything was fetched";
    }
    EXPECT_EQ(Listing(parent_.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, HostileNameTest, testing::ValuesIn(kNames));

TEST(HostileNames, AFailedTransferKeepsTheFileInTheWay) {
    test::TempDir folder;
    const std::string target = folder.file("song.mp3");
    test::WriteFileContent(target, "old content");
    ScriptedServer server([](ScriptedServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
    });
    const std::string link = server.url("/song.mp3");
    EXPECT_THAT([&] { DownloadClient({2s, 2s}).Get(link, BuildTargetPath(folder.path().string(), link)); },
                testing::ThrowsMessage<FetchError>("The connection closed after 5 of 100 bytes"));
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"song.mp3"});
    EXPECT_EQ(test::ReadFileContent(target), "old content");
}

}  // namespace
}  // namespace vorn
