// Compiles arbitrary bytes as a URL pattern and matches it against a parsed URL; the
// second line, when there is one, is the URL.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "weburl/pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view pattern_text = input.substr(0, newline);
    const std::string_view url_text =
        newline == std::string_view::npos ? "https://app.orvek.ir/app/lumaset?standalone=1#x" : input.substr(newline + 1);
    const auto pattern = weburl::UrlPattern::compile(pattern_text);
    const auto url = weburl::parse(url_text);
    if (pattern && url) (void)pattern->matches(*url);
    (void)weburl::glob_match(pattern_text, url_text);
    return 0;
}
