// A bare WebKitGTK window: the baseline that the end-to-end harness and the benchmarks
// measure the shell against. One 1280 x 800 window shows argv[1]; with --echo the page
// may call window.webkit.messageHandlers.echo.postMessage(v), which resolves to v.
//
//   bare_webview [--echo] URL
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

gboolean on_echo(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
    webkit_script_message_reply_return_value(reply, value);
    return TRUE;
}

struct Options {
    bool echo = false;
    const char* url = nullptr;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--echo") {
            options.echo = true;
        } else if (!options.url && !arg.starts_with("--")) {
            options.url = argv[i];
        } else {
            return false;
        }
    }
    return options.url != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr, "usage: bare_webview [--echo] URL\n");
        return 2;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "bare_webview: cannot open the display\n");
        return 1;
    }

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    if (options.echo) {
        g_signal_connect(content.get(), "script-message-with-reply-received::echo", G_CALLBACK(on_echo), nullptr);
        webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "echo", nullptr);
    }

    // The top-level window is owned by GTK until destroyed; the view is owned by the window.
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content.get());
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), options.url);
    gtk_widget_show_all(window);

    gtk_main();
    return 0;
}
