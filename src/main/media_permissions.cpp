#include "src/main/media_permissions.h"

#include <webkit2/webkit2.h>

#include <cstring>

#include "webshell/window.h"
#include "weburl/url.h"

namespace orvek {
namespace {

// Judged by the committed document, like every call of a page: during a load the web
// view's own address is already the new one while the old document still runs.
bool is_panel_host_page(WebKitWebView* webview, const char* panel_host) {
    const auto address = webshell::committed_address(webview);
    if (!address || panel_host == nullptr) return false;
    const auto parsed = weburl::parse(*address);
    if (!parsed || !parsed->has_host()) return false;
    return parsed->hostname() == panel_host;
}

bool is_media_or_location_request(WebKitPermissionRequest* request) {
    const GType type = G_TYPE_FROM_INSTANCE(request);
    return g_type_is_a(type, WEBKIT_TYPE_GEOLOCATION_PERMISSION_REQUEST) ||
           g_type_is_a(type, WEBKIT_TYPE_USER_MEDIA_PERMISSION_REQUEST);
}

// Every request is answered here, so none is left pending or reaches WebKit's default.
gboolean permission_request_handler(WebKitWebView* webview, WebKitPermissionRequest* request, gpointer panel_host) {
    if (is_panel_host_page(webview, static_cast<const char*>(panel_host)) && is_media_or_location_request(request))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

}  // namespace

void enable_media_settings(WebKitWebView* webview) {
    WebKitSettings* settings = webkit_web_view_get_settings(webview);
    if (settings == nullptr) return;
    webkit_settings_set_enable_webrtc(settings, TRUE);
    webkit_settings_set_enable_media_stream(settings, TRUE);
}

void connect_permission_handler(WebKitWebView* webview, const std::optional<std::string>& panel_host) {
    gchar* host_copy = panel_host ? g_strdup(panel_host->c_str()) : nullptr;
    g_signal_connect_data(webview, "permission-request", G_CALLBACK(permission_request_handler), host_copy,
                          [](gpointer data, GClosure*) { g_free(data); }, static_cast<GConnectFlags>(0));
}

}  // namespace orvek
