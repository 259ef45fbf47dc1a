#pragma once

// The shared sign-in folder is reachable by other processes: it is opened once and its
// files are reached through that descriptor, so nothing put in place of the folder or of
// a file between a check and a use is ever followed.

#include <string>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/base/unique_fd.h"

namespace shared_signin {

// Opens `folder` itself, never a symbolic link in its place, when it is a directory owned
// by this process's user. The failure is a text for the lock's I/O failure.
Expected<UniqueFd, std::string> open_signin_folder(const std::string& folder);

// Opens `name` in the folder with `flags` (and `mode` when it creates), never through a
// symbolic link and never waiting on a FIFO; invalid unless it is a regular file.
UniqueFd open_regular_file_at(int folder_fd, const char* name, int flags, mode_t mode = 0);

}  // namespace shared_signin
