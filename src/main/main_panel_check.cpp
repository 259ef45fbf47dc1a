/*
 * Parses the caller's address and the built-in panel address with the same parser, so that hosts
 * are compared in one serialised form. An absent or unparsable address on either side gives false.
 */
#include "src/main/main_panel_check.h"

#include "src/main/panel_address.h"
#include "weburl/url.h"

namespace orvek {

bool is_main_panel_page(std::optional<std::string_view> current_address, std::string_view webview_label) {
    const auto panel = weburl::parse(panel_start_address());
    if (!panel || !current_address) return false;
    const auto current = weburl::parse(*current_address);
    if (!current || current->scheme() != "https") return false;
    if (current->has_host() != panel->has_host() || current->hostname() != panel->hostname()) return false;
    return webview_label == kMainWindowLabel;
}

}  // namespace orvek
