// Decoding of a page request as it arrives on the script channel, one string:
// the invoke key, 'j' (JSON body) or 'b' (base64 bytes), the command's length in decimal,
// ':', the command, then the body text. One string is the cheapest message to carry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "webshell/request.h"

namespace webshell {

struct DecodedRequest {
    std::string command;
    Body body;
};
// Wrong or missing key: the request gets no answer at all.
struct DroppedRequest {};
// Right key but unusable content: answered once with this error.
struct MalformedRequest {
    std::string error;
};
using DecodeResult = std::variant<DecodedRequest, DroppedRequest, MalformedRequest>;

// `message` is absent when the page sent something other than a string.
DecodeResult decode_request(std::optional<std::string_view> message, std::string_view invoke_key);

// Strict standard base64 (RFC 4648 alphabet, '=' padding optional at the end).
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace webshell
