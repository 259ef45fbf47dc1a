#pragma once

#include <string>
#include <string_view>

namespace shared_signin {

// The shared sign-in folder, computed from the environment at every call, exactly as the
// maker's other programs compute it: ORVEK_SIGNIN_DIR when set and not empty, else
// "orvek-signin-<8 hex digits of HOME's hash>" under XDG_RUNTIME_DIR (when not empty),
// TMPDIR (when set) or "/tmp".
// Creates nothing.
std::string signin_dir();

// `folder` and `name` joined by exactly one "/"; an empty `folder` gives `name` alone.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace shared_signin
