#include "src/update/update_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "shared-signin/src/folder/signin_dir.h"

namespace orvek {
namespace {

bool is_own(const struct stat& st) { return st.st_uid == ::geteuid(); }

// A symbolic link, a FIFO or another user's file in its place is never written through.
constexpr int kFileFlags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

webshell::Result<OpenedDownload> open_own_file(int folder_fd, const std::string& name, int flags, mode_t mode = 0) {
    UniqueFd fd(::openat(folder_fd, name.c_str(), flags | kFileFlags, mode));
    if (!fd.valid()) return system_error(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return system_error(errno);
    if (!S_ISREG(st.st_mode)) return system_error(EINVAL);
    if (!is_own(st)) return webshell::Error(kFolderNotPrivate);
    return OpenedDownload{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

// The folder's own rules, on top of the way down to it: this user's, and 0700. Its mode is
// set before it is opened for reading, so that a folder of ours that we may not read or
// search is made private like any other.
webshell::Result<UniqueFd> open_private_folder(int parent, const std::string& name, MissingFolders missing) {
    auto found = find_folder_at(parent, name, missing);
    if (!found) return found.error();
    struct stat st {};
    if (::fstat(found->get(), &st) != 0) return system_error(errno);
    if (!S_ISDIR(st.st_mode) || !is_own(st)) return webshell::Error(kFolderNotPrivate);
    if ((st.st_mode & 07777) != 0700 && ::fchmodat(parent, name.c_str(), 0700, AT_SYMLINK_NOFOLLOW) != 0)
        return system_error(errno);

    // "." of the folder found: the same folder, whatever its name now stands for.
    UniqueFd fd(::openat(found->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return system_error(errno);
    if (::fstat(fd.get(), &st) != 0) return system_error(errno);
    if (!is_own(st) || (st.st_mode & 07777) != 0700) return webshell::Error(kFolderNotPrivate);
    return fd;
}

webshell::Result<UniqueFd> open_folder(const std::string& path, MissingFolders missing) {
    const std::filesystem::path folder(path);
    const auto parent = walk_to_folder(folder.parent_path().string(), missing);
    if (!parent) return parent.error();
    return open_private_folder(parent->get(), folder.filename().string(), missing);
}

}  // namespace

std::string update_folder_path() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string name = "orvek-update-" + std::to_string(::geteuid());
    return shared_signin::join_path(tmpdir != nullptr ? tmpdir : "/tmp", name);
}

webshell::Result<UpdateFolder> make_update_folder(const std::string& folder) {
    auto resolved = resolve_folder_path(folder);
    if (!resolved) return resolved.error();
    auto fd = open_folder(*resolved, MissingFolders::create);
    if (!fd) return fd.error();
    return UpdateFolder{std::move(*fd), std::move(*resolved)};
}

webshell::Result<UniqueFd> open_update_folder(const std::string& path) {
    return open_folder(path, MissingFolders::refuse);
}

webshell::Failure create_download(int folder_fd, const std::string& name) {
    // Truncated only once it is known to be this user's own file.
    auto file = open_own_file(folder_fd, name, O_WRONLY | O_CREAT, 0600);
    if (!file) return file.error();
    if (::ftruncate(file->fd.get(), 0) != 0) return system_error(errno);
    // A name used before may have been made executable by an earlier start.
    if (::fchmod(file->fd.get(), 0600) != 0) return system_error(errno);
    return std::nullopt;
}

webshell::Failure append_download(int folder_fd, const std::string& name, std::span<const std::uint8_t> bytes) {
    auto file = open_own_file(folder_fd, name, O_WRONLY | O_APPEND);
    if (!file) return file.error();
    while (!bytes.empty()) {
        const ssize_t written = ::write(file->fd.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

webshell::Result<OpenedDownload> open_download(int folder_fd, const std::string& name) {
    return open_own_file(folder_fd, name, O_RDONLY);
}

}  // namespace orvek
