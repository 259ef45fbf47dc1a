// The application's single capability: which windows and pages may call the granted
// commands.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace manifest {

inline constexpr std::array<std::string_view, 3> kWindowPatterns = {"main", "orvek-vantry-*", "private-*"};
inline constexpr std::string_view kCoreDefaultPermission = "core:default";

// Remote page patterns, in order: the panel host, the second maker host, any
// sub-domain of the maker's domain (never the bare domain).
std::vector<std::string> remote_url_patterns();

// The 20 allow permissions and core:default.
std::vector<std::string> granted_permissions();

}  // namespace manifest
