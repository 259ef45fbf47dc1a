// The application context: everything the shell needs before it creates anything,
// built once by the program and handed to Builder::run.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/acl.h"
#include "webshell/assets.h"

namespace webshell {

struct SemVer {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre_release;  // after '-', empty when none
    std::string build;        // after '+', empty when none

    // "1.2.3", "1.2.3-rc.1", "1.2.3+build.5": nothing when the text is not a version.
    static std::optional<SemVer> parse(std::string_view text);
};

struct PackageInfo {
    std::string name;
    SemVer version;
    std::string authors;
    std::string description;
    std::string package_name;
};

struct Config {
    std::string product_name;
    std::string version;
    std::string identifier;
    // Global name of the script API object every page gets before its own scripts.
    std::string api_global = "__WEBSHELL__";
    // Scheme of the embedded assets; its pages count as local for the policy.
    std::string asset_scheme = "webshell";
};

// The default window icon: 8-bit RGBA pixels, rows top to bottom.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

struct Context {
    Config config;
    PackageInfo package;
    std::optional<Icon> default_icon;
    Assets assets;
    Authority authority;
};

}  // namespace webshell
