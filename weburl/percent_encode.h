// The URL Standard's percent-encode sets, percent-encoding and percent-decoding.
#pragma once

#include <string>
#include <string_view>

namespace weburl::detail {

// Each set contains every byte >= 0x7F as well, so UTF-8 percent-encoding a code point
// is encoding each of its bytes.
enum class EncodeSet : unsigned char {
    kC0Control = 1,
    kFragment = 2,
    kQuery = 4,
    kSpecialQuery = 8,
    kPath = 16,
    kUserinfo = 32,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte`, as "%XX" when it is in `set`.
void percent_encode_byte(std::string& out, unsigned char byte, EncodeSet set);

// Appends every byte of `bytes`, each encoded by `set`.
void percent_encode(std::string& out, std::string_view bytes, EncodeSet set);

// Replaces each "%XX" (two hex digits) by its byte; other bytes stay.
std::string percent_decode(std::string_view bytes);

inline bool is_ascii_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace weburl::detail
