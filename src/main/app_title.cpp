#include "src/main/app_title.h"

#include <array>
#include <optional>

#include "src/main/unicode_text.h"

namespace orvek {
namespace {

std::optional<std::string> first_locale(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (auto value = env(name)) {
            std::string_view trimmed = trim_unicode_whitespace(*value);
            if (!trimmed.empty()) return std::string(trimmed);
        }
    }
    return std::nullopt;
}

bool is_c_locale(std::string_view locale) {
    return locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

// The first non-blank piece of LANGUAGE's colon-separated list, trimmed.
std::optional<std::string> first_language(const EnvLookup& env) {
    auto value = env("LANGUAGE");
    if (!value) return std::nullopt;
    std::string_view rest = trim_unicode_whitespace(*value);
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        std::string_view piece = trim_unicode_whitespace(rest.substr(0, colon));
        if (!piece.empty()) return std::string(piece);
        if (colon == std::string_view::npos) break;
        rest = rest.substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

bool is_persian_locale(std::string_view tag) {
    tag = trim_unicode_whitespace(tag);
    if (tag.empty()) return false;
    std::string prefix(tag.substr(0, tag.find_first_of("-.@_")));
    for (char& c : prefix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    constexpr std::array<std::string_view, 5> kPersian = {"fa", "fas", "per", "pes", "prs"};
    for (std::string_view code : kPersian)
        if (prefix == code) return true;
    return false;
}

std::string localized_app_title(const EnvLookup& env) {
    const auto locale = first_locale(env);
    if (!locale || is_c_locale(*locale)) return std::string(kLatinTitle);
    const std::string tag = first_language(env).value_or(*locale);
    return std::string(is_persian_locale(tag) ? kPersianTitle : kLatinTitle);
}

}  // namespace orvek
