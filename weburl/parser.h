// The URL Standard's basic URL parser, state override included (the URL pattern
// canonicalisers edit single components of a record through it).
#pragma once

#include <optional>
#include <string_view>

#include "weburl/url_record.h"

namespace weburl::detail {

enum class ParserState {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kHostname,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
};

enum class ParseOutcome { kOk, kFailure };

// Without a state override `url` must be a fresh record; the input is then stripped
// of leading and trailing C0 controls and spaces. `input` may hold any bytes.
ParseOutcome basic_parse(std::string_view input, const UrlRecord* base, UrlRecord& url,
                         std::optional<ParserState> state_override = std::nullopt);

}  // namespace weburl::detail
