/*
 * Exposes the embedded byte arrays as views without copying them; the script's bytes are merely
 * reinterpreted as characters.
 */
#include "src/main/embedded_assets.h"

#include "embedded/desktop_init_js.h"
#include "embedded/stub_index_html.h"

namespace orvek {

std::string_view desktop_init_script() {
    const auto bytes = embedded::desktop_init_js();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> stub_page_brotli() { return embedded::stub_index_html(); }

}  // namespace orvek
