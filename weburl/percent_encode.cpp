/*
 * Percent-encodes and decodes bytes. A table built at compile time holds one bit per encode set
 * for each byte value, so testing membership is one lookup and one mask, whichever set is asked
 * for.
 */
#include "weburl/percent_encode.h"

#include <array>
#include <cstdint>

namespace weburl::detail {
namespace {

// Combines the sets as bits. "?" ends up with kPath | kUserinfo = 16 + 32 = 48, so it is escaped
// in paths but kept in queries. "%" is in no set, so text that is already escaped passes through
// encoding unchanged.
constexpr std::array<std::uint8_t, 256> build_sets() {
    std::array<std::uint8_t, 256> table{};
    constexpr auto c0 = static_cast<std::uint8_t>(EncodeSet::kC0Control);
    constexpr auto fragment = static_cast<std::uint8_t>(EncodeSet::kFragment);
    constexpr auto query = static_cast<std::uint8_t>(EncodeSet::kQuery);
    constexpr auto special_query = static_cast<std::uint8_t>(EncodeSet::kSpecialQuery);
    constexpr auto path = static_cast<std::uint8_t>(EncodeSet::kPath);
    constexpr auto userinfo = static_cast<std::uint8_t>(EncodeSet::kUserinfo);
    constexpr std::uint8_t all = c0 | fragment | query | special_query | path | userinfo;
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20 || b > 0x7E) table[b] = all;
    }
    auto add = [&](std::string_view chars, std::uint8_t sets) {
        // The cast keeps a char that may be signed from becoming a negative index.
        for (char c : chars) table[static_cast<unsigned char>(c)] |= sets;
    };
    // Each later set extends an earlier one, as the standard defines them.
    add(" \"<>`", fragment);
    add(" \"#<>", query | special_query | path | userinfo);
    add("'", special_query);
    add("?^`{}", path | userinfo);
    add("/:;=@[\\]|", userinfo);
    return table;
}

constexpr std::array<std::uint8_t, 256> kSets = build_sets();
constexpr char kHex[] = "0123456789ABCDEF";

// Expects a hex digit; whatever is not a decimal digit or lower case is taken as "A" to "F".
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
    return (kSets[byte] & static_cast<std::uint8_t>(set)) != 0;
}

void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set) {
    if (in_encode_set(byte, set)) {
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    } else {
        out += static_cast<char>(byte);
    }
}

// Appends runs of bytes that stay as they are in one go.
void percent_encode(std::string& out, std::string_view bytes, EncodeSet set) {
    const auto mask = static_cast<std::uint8_t>(set);
    // Start of the bytes not yet copied. For "a b" in kPath, the space at 1 flushes "a", appends
    // "%20" and sets run to 2; the final append adds "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if ((kSets[byte] & mask) == 0) continue;
        out.append(bytes, run, i - run);
        const char escaped[3] = {'%', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escaped, 3);
        run = i + 1;
    }
    out.append(bytes, run, bytes.size() - run);
}

std::string percent_decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A "%" without two hex digits after it is kept as it is. The output is not scanned again,
        // so "%2541" becomes "%41", not "A".
        if (bytes[i] == '%' && i + 2 < bytes.size() && is_ascii_hex_digit(bytes[i + 1]) && is_ascii_hex_digit(bytes[i + 2])) {
            out += static_cast<char>(hex_value(bytes[i + 1]) * 16 + hex_value(bytes[i + 2]));
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

}  // namespace weburl::detail
