/*
 * Answers page requests on the configured asset scheme with decompressed assets and their MIME
 * type, or with a not-found error. The callback holds a weak reference to the core, deleted by the
 * destroy notifier, so registration does not prolong the application's life and a request that
 * comes after it gets an error.
 */
#include "webshell/asset_scheme.h"

#include <webkit2/webkit2.h>

#include "webshell/core.h"

namespace webshell::detail {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto core = static_cast<std::weak_ptr<Core>*>(data)->lock();
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
    if (path.empty() || path == "/") path = "/index.html";
    auto bytes = core ? core->context.assets.get(path) : Result<std::vector<std::uint8_t>>(Error("no application"));
    if (!bytes) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, bytes.error().text().c_str()));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    auto size = static_cast<gint64>(bytes->size());
    // g_bytes_new copies, so the stream still has its data when `bytes` goes out of scope, which
    // may be before WebKit has read it.
    GBytesPtr body(g_bytes_new(bytes->data(), bytes->size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
    std::string mime(mime_type_for(path));
    webkit_uri_scheme_request_finish(request, stream.get(), size, mime.c_str());
}

}  // namespace

void register_asset_scheme(const std::shared_ptr<Core>& core) {
    const std::string& scheme = core->context.config.asset_scheme;
    webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), scheme.c_str(), serve,
                                           new std::weak_ptr<Core>(core),
                                           [](gpointer p) { delete static_cast<std::weak_ptr<Core>*>(p); });
}

}  // namespace webshell::detail
