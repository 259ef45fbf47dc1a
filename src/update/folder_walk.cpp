/*
 * Turns a folder path into an open descriptor in two steps: resolve_folder_path settles the links
 * once, then walk_to_folder opens each part relative to the descriptor of the one before. Each
 * folder is checked through its open descriptor before anything is looked up in it, so its entries
 * cannot be swapped by another user between the check and the next step.
 */
#include "src/update/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace orvek {
namespace {

namespace fs = std::filesystem;
using shared_signin::UniqueFd;

// Only root and this user can rename what lies in such a folder: in a sticky one, others
// can only rename their own entries.
bool no_other_user_can_change(const struct stat& st) {
    const bool trusted_owner = st.st_uid == 0 || st.st_uid == ::geteuid();
    const bool shared = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    // For example, root's 1777 folder passes through its sticky bit, while root's 0775 folder
    // fails because its group could rename entries.
    return S_ISDIR(st.st_mode) && trusted_owner && (!shared || (st.st_mode & S_ISVTX) != 0);
}

webshell::Failure check_folder(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0) return system_error(errno);
    if (!no_other_user_can_change(st)) return webshell::Error(kFolderNotPrivate);
    return std::nullopt;
}

// O_DIRECTORY matters beside O_NOFOLLOW: with O_PATH alone, a link would be opened as itself
// instead of failing.
constexpr int kFindFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

webshell::Error system_error(int error) { return webshell::Error(std::strerror(error)); }

webshell::Result<UniqueFd> find_folder_at(int at, const std::string& name, MissingFolders missing) {
    UniqueFd found(::openat(at, name.c_str(), kFindFlags));
    if (!found.valid() && errno == ENOENT && missing == MissingFolders::create) {
        // EEXIST means that someone else made the entry after the first open. The second open uses
        // the same flags, so a link put there is still refused.
        if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
        found.reset(::openat(at, name.c_str(), kFindFlags));
    }
    if (!found.valid()) {
        const int error = errno;
        // A link (or a file) where a folder should be.
        if (error == ELOOP || error == ENOTDIR) return webshell::Error(kFolderNotPrivate);
        return system_error(error);
    }
    return found;
}

webshell::Result<std::string> resolve_folder_path(const std::string& folder) {
    const fs::path path(folder);
    std::error_code error;
    const fs::path parent = fs::absolute(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
    if (error) return webshell::Error(error.message());
    // Only the parent is resolved: with /var/run linking to /run, "/var/run/app/updates" becomes
    // "/run/app/updates", and "updates" itself is left for the walk to judge.
    const fs::path resolved = fs::weakly_canonical(parent, error);
    if (error) return webshell::Error(error.message());
    return (resolved / path.filename()).string();
}

webshell::Result<UniqueFd> walk_to_folder(const std::string& path, MissingFolders missing) {
    const fs::path way(path);
    if (!way.is_absolute()) return system_error(EINVAL);
    UniqueFd at(::open("/", kFindFlags));
    if (!at.valid()) return system_error(errno);
    if (auto refused = check_folder(at.get())) return *refused;
    for (const fs::path& part : way.relative_path()) {
        if (part.empty()) continue;  // a trailing "/"
        // resolve_folder_path keeps the last name as given, so a folder such as "a/.." can still
        // bring ".." here.
        if (part == "." || part == "..") return webshell::Error(kFolderNotPrivate);  // not resolved
        auto next = find_folder_at(at.get(), part.string(), missing);
        if (!next) return next.error();
        at = std::move(*next);
        if (auto refused = check_folder(at.get())) return *refused;
    }
    return at;
}

}  // namespace orvek
