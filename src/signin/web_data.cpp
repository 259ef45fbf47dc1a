#include "src/signin/web_data.h"

#include <memory>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

namespace orvek::signin {
namespace {

constexpr std::string_view kEmptyPage = "about:blank";
constexpr const char* kTakedownKey = "orvek-signin-takedown";
// Loads of the empty page that another load may replace before the sequence goes on
// without it, so a page that keeps navigating cannot hold a sign-out back.
constexpr int kEmptyPageAttempts = 3;

struct NextPage {
    webshell::Window window;
    weburl::Url url;
};
using NextPages = std::vector<NextPage>;

// The web view's pending takedown, kept as its object data: freed with the web view when
// the window closes first, which ends the sequence.
struct Takedown {
    weburl::Url empty_page;
    NextPages next;
    int attempts = 1;
    gulong changed = 0;
    gulong failed = 0;
};

void load_all(const NextPages& next) {
    for (const auto& page : next) page.window.navigate(page.url);  // nothing once the window has closed
}

void cleared(GObject* manager, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<NextPages> next(static_cast<NextPages*>(data));
    GError* error = nullptr;
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
    if (error != nullptr) g_error_free(error);  // a failed clearing still loads the page
    load_all(*next);
}

void clear_then_load(WebKitWebView* webview, NextPages next) {
    WebKitWebContext* context = webkit_web_view_get_context(webview);
    WebKitWebsiteDataManager* manager = context ? webkit_web_context_get_website_data_manager(context) : nullptr;
    if (manager == nullptr) return load_all(next);
    webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, cleared,
                                      new NextPages(std::move(next)));
}

// The old document is gone: clear, then load every page asked for meanwhile.
void empty_page_done(WebKitWebView* webview, Takedown& takedown) {
    NextPages next = std::move(takedown.next);
    g_signal_handler_disconnect(webview, takedown.failed);
    g_signal_handler_disconnect(webview, takedown.changed);
    g_object_set_data(G_OBJECT(webview), kTakedownKey, nullptr);  // frees `takedown`
    clear_then_load(webview, std::move(next));
}

bool is_empty_page(const char* uri) { return uri != nullptr && std::string_view(uri) == kEmptyPage; }

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
    if (event == WEBKIT_LOAD_COMMITTED && is_empty_page(webkit_web_view_get_uri(webview)))
        empty_page_done(webview, *static_cast<Takedown*>(data));
}

gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
    auto& takedown = *static_cast<Takedown*>(data);
    if (!is_empty_page(uri)) return FALSE;
    if (takedown.attempts++ < kEmptyPageAttempts)
        takedown.next.front().window.navigate(takedown.empty_page);
    else
        empty_page_done(webview, takedown);
    return FALSE;
}

}  // namespace

webshell::Failure wipe_and_load(const webshell::Window& window, const weburl::Url& url) {
    return window.with_webview([window, url](WebKitWebView* webview) {
        if (auto* pending = static_cast<Takedown*>(g_object_get_data(G_OBJECT(webview), kTakedownKey))) {
            // A wipe already on its way: it clears once its empty page is in place.
            pending->next.push_back(NextPage{window, url});
            return;
        }
        auto empty_page = weburl::parse(kEmptyPage);
        if (!empty_page) return clear_then_load(webview, NextPages{NextPage{window, url}});
        auto* takedown = new Takedown{*std::move(empty_page), NextPages{NextPage{window, url}}};
        g_object_set_data_full(G_OBJECT(webview), kTakedownKey, takedown,
                               [](gpointer p) { delete static_cast<Takedown*>(p); });
        takedown->changed = g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), takedown);
        takedown->failed = g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), takedown);
        window.navigate(takedown->empty_page);
    });
}

}  // namespace orvek::signin
