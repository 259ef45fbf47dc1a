// The shell's own commands: event listening and read-only window and web-view queries.
// None of them changes a window.
#pragma once

#include <string_view>

#include "webshell/request.h"

namespace webshell {

namespace core_command {
inline constexpr std::string_view kListen = "core:event|listen";
inline constexpr std::string_view kUnlisten = "core:event|unlisten";
inline constexpr std::string_view kInnerSize = "core:window|inner_size";
inline constexpr std::string_view kOuterSize = "core:window|outer_size";
inline constexpr std::string_view kPosition = "core:window|position";
inline constexpr std::string_view kIsMaximized = "core:window|is_maximized";
inline constexpr std::string_view kIsFullscreen = "core:window|is_fullscreen";
inline constexpr std::string_view kIsDecorated = "core:window|is_decorated";
inline constexpr std::string_view kIsVisible = "core:window|is_visible";
inline constexpr std::string_view kIsFocused = "core:window|is_focused";
inline constexpr std::string_view kTitle = "core:window|title";
inline constexpr std::string_view kScaleFactor = "core:window|scale_factor";
inline constexpr std::string_view kWebviewSize = "core:webview|size";
inline constexpr std::string_view kWebviewZoom = "core:webview|zoom";
}  // namespace core_command

inline constexpr std::string_view kCorePrefix = "core:";

namespace detail {
struct WindowState;
}

// Runs a core command for the calling window on the main thread and answers it. False
// for a name that is not a core command (the caller then answers "not found").
bool run_core_command(detail::WindowState& state, Request& request);

}  // namespace webshell
