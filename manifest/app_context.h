// Builds the application context the web-view shell starts from.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "webshell/context.h"

namespace manifest {

inline constexpr std::string_view kScriptApiGlobal = "__ORVEK__";

struct EmbeddedAsset {
    std::string_view key;                  // "/index.html"
    std::span<const std::uint8_t> brotli;  // embedded data, lives for the whole run
};

// Identity, package information, icon, assets and the access policy. A constant that
// does not parse ends the process: these are fixed at build time.
webshell::Context build_app_context(std::span<const EmbeddedAsset> assets);

}  // namespace manifest
