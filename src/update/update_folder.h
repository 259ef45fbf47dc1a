// The self-update's private folder and its download file. The folder sits in a
// temporary directory that other users can write to, so it is this user's alone, it lies
// where no other user can move it, and every file is reached through the folder's checked
// descriptor, never by path again.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shared-signin/src/base/unique_fd.h"
#include "src/update/folder_walk.h"
#include "webshell/error.h"

namespace orvek {

using shared_signin::UniqueFd;

// "orvek-update-<uid>" in TMPDIR (as set, even when empty), else in "/tmp".
std::string update_folder_path();

struct UpdateFolder {
    UniqueFd fd;
    std::string path;  // resolved: what chunk and install open again, and the answers give
};

// For begin: `folder` with its parent's path resolved once (see folder_walk.h), created
// 0700 with its missing parents. It must be a real directory (not a symbolic link) owned
// by this user; its mode is set to 0700. Else kFolderNotPrivate, or the system error's text.
webshell::Result<UpdateFolder> make_update_folder(const std::string& folder);

// For chunk and install: the folder at the path that make_update_folder gave, by the
// same rules, resolving nothing again; nothing is created.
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
