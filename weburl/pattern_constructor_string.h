// The URL Pattern Standard's constructor string parser: splits "https://*.host/path"
// into per-component pattern texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "weburl/pattern.h"

namespace weburl::detail {

using PatternInit = std::array<std::optional<std::string>, UrlPattern::kCount>;

// `input` must be valid UTF-8. Throws PatternError.
PatternInit parse_constructor_string(std::string_view input);

// True when the compiled protocol pattern matches one of the special schemes.
bool protocol_pattern_matches_special_scheme(std::string_view protocol_pattern);

}  // namespace weburl::detail
