// The self-update's private folder and its download file. The folder sits in a
// temporary directory that other users can write to, so it is this user's alone, and
// every file is reached through the folder's checked descriptor, never by path again.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared-signin/src/base/unique_fd.h"
#include "webshell/error.h"

namespace orvek {

using shared_signin::UniqueFd;

inline constexpr const char* kFolderNotPrivate = "update folder is not private";

// "orvek-update-<uid>" in TMPDIR (as set, even when empty), else in "/tmp".
std::string update_folder_path();

struct UpdateFolder {
    UniqueFd fd;
    std::string path;  // the path that chunk and install open again, and the answers give
};

// For begin: the folder, created 0700 with its missing parents. It must be a real
// directory (not a symbolic link) owned by this user; its mode is set to 0700. Else
// kFolderNotPrivate, or the system error's text.
webshell::Result<UpdateFolder> make_update_folder(const std::string& folder);

// For chunk and install: the folder at the path that make_update_folder gave, by the
// same rules; nothing is created.
webshell::Result<UniqueFd> open_update_folder(const std::string& path);

struct OpenedDownload {
    UniqueFd fd;
    std::uint64_t size = 0;
};

// Creates the download empty (0600), or truncates this user's own regular file.
webshell::Failure create_download(int folder_fd, const std::string& name);

// Appends all of `bytes` to the existing download; the file is closed again on return.
webshell::Failure append_download(int folder_fd, const std::string& name, std::span<const std::uint8_t> bytes);

// The download for reading, with its size.
webshell::Result<OpenedDownload> open_download(int folder_fd, const std::string& name);

}  // namespace orvek
