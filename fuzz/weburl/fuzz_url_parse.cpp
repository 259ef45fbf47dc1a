// Parses arbitrary bytes with and without a base; a parsed href parses again to
// itself (the URL Standard's idempotence).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "weburl/url.h"

namespace {

void check_idempotent(const weburl::Url& url) {
    const auto again = weburl::parse(url.href());
    if (!again || again->href() != url.href()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (auto url = weburl::parse(input)) {
        check_idempotent(*url);
        (void)url->origin();
    }
    // The first line, when there is one, is a base for the rest.
    const std::size_t newline = input.find('\n');
    const std::string_view base_text = newline == std::string_view::npos ? "https://user:pw@a.example:8080/b/c?q#f"
                                                                         : input.substr(0, newline);
    const std::string_view rest = newline == std::string_view::npos ? input : input.substr(newline + 1);
    if (auto base = weburl::parse(base_text)) {
        if (auto url = weburl::parse(rest, &*base)) check_idempotent(*url);
    }
    return 0;
}
