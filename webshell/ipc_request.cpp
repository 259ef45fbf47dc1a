/*
 * Splits one page message from front to back into key, body kind, command length, command and
 * body. A key mismatch ends in DroppedRequest before the rest is looked at, while later faults end
 * in MalformedRequest. The kind letter sends the body through decode_base64 or read_json.
 */
#include "webshell/ipc_request.h"

#include <array>
#include <charconv>

#include "webshell/invoke_key.h"
#include "webshell/json_reader.h"

namespace webshell {

namespace {

constexpr std::array<std::int8_t, 256> make_base64_table() {
    std::array<std::int8_t, 256> t{};
    // -1 marks bytes outside the alphabet, '=' included, so padding in the middle of a text is
    // refused.
    t.fill(-1);
    const char* symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(symbols[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kBase64 = make_base64_table();

// Bytes of the UTF-8 prefix of `text` that holds `units` UTF-16 code units (the page
// counts the command's length in those); nothing when `text` is shorter.
std::optional<std::size_t> utf8_bytes_for_utf16_units(std::string_view text, std::size_t units) {
    std::size_t i = 0;
    while (units > 0) {
        if (i >= text.size()) return std::nullopt;
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t size = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
        std::size_t width = size == 4 ? 2 : 1;
        // A four-byte character is a surrogate pair, two units, in UTF-16. A length that ends
        // between the two is refused, since the character cannot be split.
        if (width > units || i + size > text.size()) return std::nullopt;
        units -= width;
        i += size;
    }
    return i;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == '=') --end;
    if (end > 0 && text[end - 1] == '=') --end;
    // Two or three symbols left over after groups of four give one or two bytes, but a single one
    // holds only 6 bits.
    if (end % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(end / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < end; ++i) {
        std::int8_t v = kBase64[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // For "TWE=", T and W (19, 22) make 12 bits, 1238: 1238 >> 4 gives 77 and leaves 6. E (4)
        // then makes 388, and 388 >> 2 gives 97, so the result is "Ma".
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    return out;
}

DecodeResult decode_request(std::optional<std::string_view> message, std::string_view invoke_key) {
    // The size test comes first so that substr takes a full key's length. An empty invoke_key
    // drops every message, as invoke_key_matches refuses it.
    if (!message || message->size() < invoke_key.size() ||
        !invoke_key_matches(invoke_key, message->substr(0, invoke_key.size())))
        return DroppedRequest{};
    std::string_view rest = message->substr(invoke_key.size());
    if (rest.empty() || (rest[0] != 'j' && rest[0] != 'b')) return MalformedRequest{"invalid request: no body kind"};
    const bool bytes = rest[0] == 'b';
    rest.remove_prefix(1);

    std::size_t length = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    std::size_t digits = static_cast<std::size_t>(end - rest.data());
    // A length too big for size_t fails through ec; the size test keeps rest[digits] in range when
    // the digits run to the end.
    if (ec != std::errc() || digits == 0 || digits >= rest.size() || rest[digits] != ':')
        return MalformedRequest{"invalid request: no command name"};
    rest.remove_prefix(digits + 1);
    auto command_bytes = utf8_bytes_for_utf16_units(rest, length);
    if (!command_bytes) return MalformedRequest{"invalid request: no command name"};
    std::string command(rest.substr(0, *command_bytes));
    std::string_view body = rest.substr(*command_bytes);
    if (command.empty()) return MalformedRequest{"invalid request: no command name"};

    if (bytes) {
        auto decoded = decode_base64(body);
        if (!decoded) return MalformedRequest{"invalid request: the byte body is not base64"};
        return DecodedRequest{std::move(command), Body(std::move(*decoded))};
    }
    auto json = read_json(body);
    if (!json) return MalformedRequest{"invalid request: the argument body is not JSON"};
    return DecodedRequest{std::move(command), Body(std::move(*json))};
}

}  // namespace webshell
