// Whether a caller is the main window showing an https page on the panel host.
#pragma once

#include <optional>
#include <string_view>

namespace orvek {

inline constexpr std::string_view kMainWindowLabel = "main";

// `current_address` is the calling web view's address (absent when it cannot be read).
// Only scheme, host and label are compared; port, path, query and fragment are not.
bool is_main_panel_page(std::optional<std::string_view> current_address, std::string_view webview_label);

}  // namespace orvek
