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
    if (error != nullptr) g_error_free(error);  // not acted on
    next->window.navigate(next->url);
}

}  // namespace

webshell::Failure clear_data_then_navigate(const webshell::Window& window, const weburl::Url& url) {
    return window.with_webview([window, url](WebKitWebView* webview) {
        WebKitWebContext* context = webkit_web_view_get_context(webview);
        WebKitWebsiteDataManager* manager = context ? webkit_web_context_get_website_data_manager(context) : nullptr;
        if (manager == nullptr) return void(window.navigate(url));
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                          new NextPage{window, url});
    });
}

}  // namespace orvek::signin
