// WebRTC and media streams in the main web view, and the policy that allows
// geolocation and camera/microphone for panel-host pages only.
#pragma once

#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace orvek {

void enable_media_settings(WebKitWebView* webview);

// `panel_host` is kept by the signal connection and freed with it.
void connect_permission_handler(WebKitWebView* webview, const std::optional<std::string>& panel_host);

}  // namespace orvek
