#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shared_signin {

// The sign-out stamp in the folder's "signed-out-at": milliseconds since 1970 of the latest
// sign-out by any of the maker's programs. Every problem (a folder that is not this user's
// directory or is a symbolic link, a file that is missing, unreadable, not a regular file
// or longer than a stamp can be, anything but one signed 64-bit decimal number between
// white space) reads as 0, at once.
std::int64_t read_signed_out_at(const std::string& folder);

// The stamp reader's number rule: optional "+" or "-", then ASCII digits only, within the
// signed 64-bit range, after Unicode white space is trimmed; 0 otherwise.
std::int64_t parse_stamp(std::string_view content);

}  // namespace shared_signin
