// The update folder and its download file, on real folders and files, some of them
// another user's.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/update/update_folder.h"
#include "tests/unit/update/real_files.h"

namespace orvek {
namespace {

using namespace orvek::testing;

constexpr const char* kFolderName = "orvek-update-test";

// Every entry below `base` with its owner and mode, links not followed: equal before and
// after a refusal when nothing was written, made or changed.
std::string tree_of(const fs::path& base) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        entries.push_back(entry.path().string() + " " + std::to_string(st.st_uid) + " " +
                          std::to_string(st.st_mode));
    }
    std::sort(entries.begin(), entries.end());
    std::string tree;
    for (const auto& entry : entries) tree += entry + "\n";
    return tree;
}

// Runs `body` in a child process as user and group 65534: root passes every permission
// check, so only another user shows them. The child's answer comes back through a pipe.
std::string as_other_user(const std::function<std::string()>& body) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    UniqueFd read_end(ends[0]), write_end(ends[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool became = ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherUser, kOtherUser, kOtherUser) == 0 &&
                            ::setresuid(kOtherUser, kOtherUser, kOtherUser) == 0;
        const std::string answer = became ? body() : "could not become the other user";
        static_cast<void>(::write(write_end.get(), answer.data(), answer.size()));
        ::_exit(0);
    }
    write_end.reset();
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(read_end.get(), buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return answer;
}

template <typename T>
std::string outcome(const webshell::Result<T>& result) {
    return result ? "" : result.error().text();
}

class UpdateFolder : public RealFiles {
protected:
    void SetUp() override {
        RealFiles::SetUp();
        folder_ = (base_ / kFolderName).string();
    }

    std::string folder_;
};

TEST_F(UpdateFolder, PathCarriesTheUserInTheTemporaryDirectory) {
    const char* saved = std::getenv("TMPDIR");
    const std::string own = "orvek-update-" + std::to_string(::geteuid());
    ::setenv("TMPDIR", "/var/tmp/x", 1);
    EXPECT_EQ(update_folder_path(), "/var/tmp/x/" + own);
    ::setenv("TMPDIR", "", 1);
    EXPECT_EQ(update_folder_path(), own);  // set but empty: the working directory
    ::unsetenv("TMPDIR");
    EXPECT_EQ(update_folder_path(), "/tmp/" + own);
    if (saved != nullptr) ::setenv("TMPDIR", saved, 1);
}

TEST_F(UpdateFolder, CreatedPrivateWithParentsAndMadePrivateWhenFound) {
    const std::string nested = (base_ / "a" / "b" / kFolderName).string();
    const auto made = make_update_folder(nested);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path, nested);
    EXPECT_EQ(mode_of(nested), 0700u);

    ASSERT_EQ(::mkdir(folder_.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
    ASSERT_TRUE(make_update_folder(folder_));
    EXPECT_EQ(mode_of(folder_), 0700u);

    const auto missing = open_update_folder((base_ / "absent").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), std::strerror(ENOENT));
}

TEST_F(UpdateFolder, RefusesWhatIsNotThisUsersOwnDirectory) {
    const fs::path elsewhere = base_ / "elsewhere";
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0755);
    fs::create_directory_symlink(elsewhere, folder_);
    const auto made = make_update_folder(folder_);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), kFolderNotPrivate);
    const auto opened = open_update_folder(folder_);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), kFolderNotPrivate);
    EXPECT_EQ(mode_of(elsewhere), 0755u);  // not even its mode changed through the link

    fs::remove(folder_);
    write_file(folder_, "plain file");
    const auto on_file = make_update_folder(folder_);
    ASSERT_FALSE(on_file);
    EXPECT_EQ(on_file.error().text(), kFolderNotPrivate);
}

TEST_F(UpdateFolder, RefusesAFolderPlantedByAnotherUser) {
    require_root();
    make_folder(folder_, kOtherUser, 0777);
    const auto made = make_update_folder(folder_);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().text(), kFolderNotPrivate);
    EXPECT_EQ(mode_of(folder_), 0777u);
    EXPECT_TRUE(fs::is_empty(folder_));
}

// Whoever may rename a folder on the way to ours may put their own in its place: every
// folder from "/" down must be root's or ours, and writable by others only when sticky.
TEST_F(UpdateFolder, TakenOnlyUnderFoldersThatNoOtherUserCanChange) {
    require_root();
    const uid_t self = ::geteuid();
    struct Case {
        const char* what;
        const char* tmpdir;    // TMPDIR, below the test's folder
        const char* resolved;  // where it really is; nullptr: refused
        std::function<void(const fs::path& base)> arrange;
    };
    const Case cases[] = {
        {"root's sticky 1777 folder", "tmp", "tmp", [](const fs::path& b) { make_folder(b / "tmp", 0, 01777); }},
        {"this user's folder", "tmp", "tmp", [&](const fs::path& b) { make_folder(b / "tmp", self, 0755); }},
        {"missing, created under this user's folder", "new/tmp", "new/tmp", [](const fs::path&) {}},
        {"another user's link to a good folder", "tmp", "real",
         [&](const fs::path& b) {
             make_folder(b / "real", self, 0755);
             fs::create_directory_symlink(b / "real", b / "tmp");
             ASSERT_EQ(::lchown((b / "tmp").c_str(), kOtherUser, kOtherUser), 0);
         }},
        {"another user's 0777 folder", "tmp", nullptr,
         [](const fs::path& b) { make_folder(b / "tmp", kOtherUser, 0777); }},
        {"another user's sticky 1777 folder", "tmp", nullptr,
         [](const fs::path& b) { make_folder(b / "tmp", kOtherUser, 01777); }},
        {"a group-writable 0775 folder", "tmp", nullptr,
         [&](const fs::path& b) { make_folder(b / "tmp", self, 0775); }},
        {"another user's 0777 folder further up", "up/tmp", nullptr,
         [&](const fs::path& b) {
             make_folder(b / "up", kOtherUser, 0777);
             make_folder(b / "up" / "tmp", self, 0755);
         }},
        {"missing, under another user's 0777 folder", "up/tmp", nullptr,
         [](const fs::path& b) { make_folder(b / "up", kOtherUser, 0777); }},
        {"a link into another user's 0777 folder", "tmp", nullptr,
         [](const fs::path& b) {
             make_folder(b / "theirs", kOtherUser, 0777);
             fs::create_directory_symlink(b / "theirs", b / "tmp");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path base = base_ / "case";
        make_folder(base, self, 0755);
        c.arrange(base);
        const std::string folder = (base / c.tmpdir / kFolderName).string();
        if (c.resolved != nullptr) {
            // begin, then chunk and install, in the folder where it really is
            const auto made = make_update_folder(folder);
            ASSERT_EQ(outcome(made), "");
            EXPECT_EQ(made->path, (base / c.resolved / kFolderName).string());
            EXPECT_EQ(mode_of(made->path), 0700u);
            EXPECT_EQ(outcome(open_update_folder(made->path)), "");
        } else {
            const std::string before = tree_of(base);
            EXPECT_EQ(outcome(make_update_folder(folder)), kFolderNotPrivate);
            EXPECT_EQ(tree_of(base), before);  // nothing made, nothing changed

            // A folder of ours already there, as an earlier begin might have left it.
            fs::create_directories(folder);
            ::chmod(folder.c_str(), 0700);
            const std::string found = fs::canonical(folder).string();
            const std::string with_folder = tree_of(base);
            EXPECT_EQ(outcome(make_update_folder(folder)), kFolderNotPrivate);
            EXPECT_EQ(outcome(open_update_folder(found)), kFolderNotPrivate);
            EXPECT_EQ(tree_of(base), with_folder);
        }
        fs::remove_all(base);
    }
}

TEST_F(UpdateFolder, ALinkThatAppearsAfterBeginIsNotFollowed) {
    const fs::path tmp = base_ / "tmp", moved = base_ / "moved";
    fs::create_directory(tmp);
    const auto made = make_update_folder((tmp / kFolderName).string());
    ASSERT_TRUE(made);

    // TMPDIR's folder moved and a link to it in its place: the same good folder, by a link.
    fs::rename(tmp, moved);
    fs::create_directory_symlink(moved, tmp);
    EXPECT_EQ(outcome(open_update_folder(made->path)), kFolderNotPrivate);

    // The update folder itself moved and linked to.
    fs::remove(tmp);
    fs::rename(moved, tmp);
    fs::rename(made->path, tmp / "real");
    fs::create_directory_symlink(tmp / "real", made->path);
    EXPECT_EQ(outcome(open_update_folder(made->path)), kFolderNotPrivate);
}

// A folder of this user that this user may not read or search is made 0700 like any
// other, under folders that this user may search but not read.
TEST_F(UpdateFolder, ThisUsersFolderWithoutReadOrSearchIsMadePrivate) {
    require_root();
    ASSERT_EQ(::chmod(base_.c_str(), 0755), 0);
    const fs::path sealed = base_ / "sealed", mine = sealed / "mine", folder = mine / kFolderName;
    make_folder(sealed, 0, 0711);
    make_folder(mine, kOtherUser, 0755);
    for (mode_t mode : {0000, 0300, 0600}) {
        SCOPED_TRACE(mode);
        make_folder(folder, kOtherUser, mode);
        EXPECT_EQ(as_other_user([&] { return outcome(make_update_folder(folder.string())); }), "");
        EXPECT_EQ(mode_of(folder), 0700u);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        EXPECT_EQ(as_other_user([&] { return outcome(open_update_folder(folder.string())); }), "");
        EXPECT_EQ(mode_of(folder), 0700u);
        fs::remove(folder);
    }
}

TEST_F(UpdateFolder, DownloadIsCreatedTruncatedAndAppended) {
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path file = fs::path(folder_) / "Setup.AppImage";
    ASSERT_FALSE(create_download(folder.get(), "Setup.AppImage"));
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("AB")));
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("")));
    EXPECT_FALSE(append_download(folder.get(), "Setup.AppImage", bytes_of("C")));
    EXPECT_EQ(read_file(file), "ABC");
    auto opened = open_download(folder.get(), "Setup.AppImage");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->size, 3u);

    // A name used again starts empty and private, even after it was made executable.
    ::chmod(file.c_str(), 0755);
    ASSERT_FALSE(create_download(folder.get(), "Setup.AppImage"));
    EXPECT_EQ(read_file(file), "");
    EXPECT_EQ(mode_of(file), 0600u);

    // Appending never creates the file.
    const auto failed = append_download(folder.get(), "absent.deb", bytes_of("x"));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text(), std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(fs::path(folder_) / "absent.deb"));
}

TEST_F(UpdateFolder, ALinkAsTheDownloadIsNotFollowed) {
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path target = base_ / "victim";
    write_file(target, "precious");
    fs::create_symlink(target, fs::path(folder_) / "x.deb");
    const auto created = create_download(folder.get(), "x.deb");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->text(), std::strerror(ELOOP));
    const auto appended = append_download(folder.get(), "x.deb", bytes_of("evil"));
    ASSERT_TRUE(appended);
    EXPECT_EQ(appended->text(), std::strerror(ELOOP));
    EXPECT_FALSE(open_download(folder.get(), "x.deb"));
    EXPECT_EQ(read_file(target), "precious");

    ASSERT_EQ(::mkfifo((fs::path(folder_) / "fifo.deb").c_str(), 0600), 0);
    EXPECT_TRUE(append_download(folder.get(), "fifo.deb", bytes_of("x")));  // never blocks
}

TEST_F(UpdateFolder, AnotherUsersFileInTheFolderIsLeftAlone) {
    require_root();
    auto made = make_update_folder(folder_);
    ASSERT_TRUE(made);
    const UniqueFd folder = std::move(made->fd);
    const fs::path file = fs::path(folder_) / "x.deb";
    write_file(file, "theirs");
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    for (const auto& failed : {create_download(folder.get(), "x.deb"),
                               append_download(folder.get(), "x.deb", bytes_of("mine"))}) {
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->text(), kFolderNotPrivate);
    }
    EXPECT_EQ(read_file(file), "theirs");
}

}  // namespace
}  // namespace orvek
