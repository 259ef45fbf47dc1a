// Decodes arbitrary page messages. The first byte's low bit puts the run's key in front
// of the rest, so that most inputs get past the key check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "webshell/ipc_request.h"

namespace {

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

void check(bool condition) {
    if (!condition) std::abort();
}

void check_decoded(std::string_view message, const webshell::DecodedRequest& decoded) {
    check(message.starts_with(kKey));
    std::string_view rest = message.substr(kKey.size());
    check(!rest.empty() && (rest[0] == 'j' || rest[0] == 'b'));
    check(decoded.body.is_bytes() == (rest[0] == 'b'));
    rest.remove_prefix(1);
    const std::size_t colon = rest.find(':');
    check(colon != std::string_view::npos && colon > 0);
    std::size_t units = 0;
    for (char c : rest.substr(0, colon)) {
        check(c >= '0' && c <= '9');
        units = units * 10 + static_cast<std::size_t>(c - '0');
    }
    rest.remove_prefix(colon + 1);
    // The command is the front of what follows ':', one to three bytes per UTF-16 unit.
    check(!decoded.command.empty() && rest.starts_with(decoded.command));
    check(decoded.command.size() >= units && decoded.command.size() <= 3 * units);
    if (decoded.body.is_bytes()) {
        std::string_view text = rest.substr(decoded.command.size());
        if (text.ends_with('=')) text.remove_suffix(1);
        if (text.ends_with('=')) text.remove_suffix(1);
        check(decoded.body.bytes().size() == text.size() * 6 / 8);
    }
}

void check_result(std::string_view message, const webshell::DecodeResult& result) {
    if (const auto* decoded = std::get_if<webshell::DecodedRequest>(&result)) {
        check_decoded(message, *decoded);
    } else if (const auto* malformed = std::get_if<webshell::MalformedRequest>(&result)) {
        check(message.starts_with(kKey) && malformed->error.starts_with("invalid request: "));
    } else {
        check(!message.starts_with(kKey));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string message = (data[0] & 1) ? std::string(kKey) + std::string(rest) : std::string(rest);
    check_result(message, webshell::decode_request(message, kKey));
    // Without a key nothing gets an answer.
    check(std::holds_alternative<webshell::DroppedRequest>(webshell::decode_request(message, "")));
    return 0;
}
