#include "src/signin/web_data.h"

#include <memory>

#include <webkit2/webkit2.h>

namespace orvek::signin {
namespace {

struct NextPage {
    webshell::Window window;
    weburl::Url url;
};

void cleared(GObject* manager, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<NextPage> next(static_cast<NextPage*>(data));
    GError* error = nullptr;
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
    if (error != nullptr) g_error_free(error);  // a failed clearing still loads the page
    static_cast<void>(next->window.navigate(next->url));  // nothing once the window has closed
}

}  // namespace

webshell::Failure wipe_and_load(const webshell::Window& window, const weburl::Url& url) {
    return window.with_webview([window, url](WebKitWebView* webview) {
        // Ending the page's web process takes the old document down at once: unlike an
        // empty page, whose commit can come before the old page's unload handlers have run
        // (when the load moves to another process), nothing of the old page runs after this,
        // so nothing it writes can land after the clearing. The next load starts a new one.
        webkit_web_view_terminate_web_process(webview);
        WebKitWebContext* context = webkit_web_view_get_context(webview);
        WebKitWebsiteDataManager* manager =
            context ? webkit_web_context_get_website_data_manager(context) : nullptr;
        if (manager == nullptr) return static_cast<void>(window.navigate(url));
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                          new NextPage{window, url});
    });
}

}  // namespace orvek::signin
