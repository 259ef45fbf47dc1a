// URL patterns (the URL Pattern Standard, for the features the access policy uses)
// and glob matching of window labels.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url.h"

namespace weburl {

// A compiled URL pattern. Each component is literal text with "*" wildcards; named
// groups, regular expressions and modifiers are refused when compiling.
class UrlPattern {
public:
    enum Component { kProtocol, kUsername, kPassword, kHostname, kPort, kPathname, kSearch, kHash, kCount };

    // Compiles a constructor string ("https://*.example.com/*"), by the standard's
    // constructor string parser and its rules for the components it does not name.
    static std::optional<UrlPattern> compile(std::string_view constructor_string, std::string* error = nullptr);

    // Compiles from one pattern text per component (the URLPatternInit form; a
    // missing component is "*").
    static std::optional<UrlPattern> compile(const std::array<std::optional<std::string>, kCount>& init,
                                             std::string* error = nullptr);

    // The canonical pattern text of one component, as the URLPattern API reports it.
    const std::string& component(Component which) const { return parts_[which]; }

    // True when every component of `url` matches.
    bool matches(const Url& url) const;

private:
    std::array<std::string, kCount> parts_;
    // Per component, the literal pieces between "*" wildcards (one piece: no wildcard).
    std::array<std::vector<std::string>, kCount> pieces_;
};

// Whole-text glob match: '*' matches any run of characters (the empty run included),
// every other character matches itself, case-sensitively.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace weburl
