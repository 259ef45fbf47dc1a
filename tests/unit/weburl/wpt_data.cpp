#include "wpt_data.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace weburl::test {
namespace {

bool is_surrogate_escape(const std::string& text, std::size_t at, unsigned lo, unsigned hi) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return false;
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
    return value >= lo && value <= hi;
}

// The data holds JavaScript strings, some with lone surrogates. As the URL API sees
// them (USVString), each lone surrogate is U+FFFD.
std::string replace_lone_surrogates(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (is_surrogate_escape(text, i, 0xD800, 0xDBFF) && is_surrogate_escape(text, i + 6, 0xDC00, 0xDFFF)) {
            out.append(text, i, 12);
            i += 11;
        } else if (is_surrogate_escape(text, i, 0xD800, 0xDFFF)) {
            out += "\\uFFFD";
            i += 5;
        } else {
            out.append(text, i, 2);  // any other escape, an escaped backslash included
            i += 1;
        }
    }
    return out;
}

}  // namespace

nlohmann::json load_wpt(const std::string& file_name) {
    const std::string path = std::string(WEBURL_WPT_DIR) + "/" + file_name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return nlohmann::json::parse(replace_lone_surrogates(text));
}

}  // namespace weburl::test
