/*
 * Holds the built-in panel address and its parsed host, and picks the address to start on. Both
 * values are function-local statics, built on first use and then shared by reference for the life
 * of the process. panel_host derives from panel_start_address, and choose_start_address compares
 * against panel_host.
 */
#include "src/main/panel_address.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "build_settings.h"
#include "weburl/url.h"

namespace orvek {
namespace {

constexpr std::string_view kPanelPath = "/app/lumaset";
constexpr std::string_view kPanelQuery = "standalone=1&sv=1.0.0.15";

}  // namespace

const std::string& panel_start_address() {
    static const std::string address =
        std::string("https://") + build_settings::kPanelHost + std::string(kPanelPath) + "?" + std::string(kPanelQuery);
    return address;
}

const std::string& panel_host() {
    static const std::string host = [] {
        auto parsed = weburl::parse(panel_start_address());
        // A build without a usable panel host cannot go on, since host comparisons rest on it.
        if (!parsed || !parsed->has_host()) {
            std::fprintf(stderr, "invalid panel start address: %s\n", panel_start_address().c_str());
            std::abort();
        }
        return std::string(parsed->hostname());
    }();
    return host;
}

std::string choose_start_address(std::span<const std::string> args) {
    // args[0] is the program name, so fewer than two entries means that no address was given.
    if (args.size() < 2) return panel_start_address();
    const std::string& candidate = args[1];
    const auto parsed = weburl::parse(candidate);
    if (!parsed || parsed->scheme() != "https" || !parsed->has_host() || parsed->hostname() != panel_host())
        return panel_start_address();
    return candidate;
}

}  // namespace orvek
