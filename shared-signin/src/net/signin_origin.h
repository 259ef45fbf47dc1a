#pragma once

#include <string_view>

#include "build_settings.h"

namespace shared_signin {

// The https origin of the maker's sign-in service (a build setting): scheme, "://" and
// host, with no port, path or trailing slash.
inline constexpr std::string_view signin_origin = build_settings::kSigninOrigin;

}  // namespace shared_signin
