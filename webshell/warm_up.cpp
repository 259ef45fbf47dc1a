#include "webshell/warm_up.h"

#include <webkit2/webkit2.h>

namespace webshell::detail {

WarmWebProcess::WarmWebProcess(const std::optional<std::string>& host) {
    WebKitWebContext* context = webkit_web_context_get_default();
    if (host && !host->empty()) webkit_web_context_prefetch_dns(context, host->c_str());
    view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr)));
    // No request leaves the machine and no user script is installed on this view.
    webkit_web_view_load_uri(view_, "about:blank");
}

WarmWebProcess::~WarmWebProcess() {
    gtk_widget_destroy(GTK_WIDGET(view_));
    g_object_unref(view_);
}

}  // namespace webshell::detail
