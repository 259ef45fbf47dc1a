// The way down to the update folder. Whoever may rename a folder on that way may put a
// folder of their own in its place, so the way is resolved once and then walked from "/"
// one folder at a time, never through a link, checking who may change each folder.
#pragma once

#include <string>

#include "shared-signin/src/base/unique_fd.h"
#include "webshell/error.h"

namespace orvek {

inline constexpr const char* kFolderNotPrivate = "update folder is not private";

// The system error's text, as the update commands answer a failed file operation.
webshell::Error system_error(int error);

// `folder` made absolute, with every link in the part that exists resolved and the rest
// normalised; the folder's own name is kept, so a link in its place is never resolved.
webshell::Result<std::string> resolve_folder_path(const std::string& folder);

enum class MissingFolders { create, refuse };

// An O_PATH descriptor of the folder `name` in the folder `at` (so a folder that this user
// may search but not read is found too), never a link in its place (kFolderNotPrivate).
// Made 0700 when it is missing and `missing` asks for it.
webshell::Result<shared_signin::UniqueFd> find_folder_at(int at, const std::string& name, MissingFolders missing);

// An O_PATH descriptor of `path` (absolute, as resolve_folder_path gives it), reached from
// "/" one folder at a time without following a link. Each folder, "/" and `path` itself
// included, must be owned by root or this user, and may be writable by group or others
// only with the sticky bit; else kFolderNotPrivate. Missing folders are made 0700 when
// asked; other failures are the system error's text.
webshell::Result<shared_signin::UniqueFd> walk_to_folder(const std::string& path, MissingFolders missing);

}  // namespace orvek
