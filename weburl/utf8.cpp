/*
 * Checks, repairs, decodes and encodes UTF-8. The byte rules live in sequence_length:
 * is_valid_utf8 stops at its first failure, while to_valid_utf8 replaces the failing bytes and
 * goes on. next_code_point checks nothing itself, so its input must already be valid, and
 * append_utf8 does the reverse step for one code point.
 */
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

// Length of the well-formed sequence at `pos`, or 0 with `bad_len` set to the number
// of bytes that form the maximal ill-formed subpart (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_len) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    bad_len = 1;
    if (b0 < 0x80) return 1;
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        // These bounds on the second byte shut out overlong forms (E0, F0), surrogates (ED) and
        // values above U+10FFFF (F4).
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (pos + i >= s.size()) return 0;
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if (b < lo || b > hi) return 0;
        // Only the second byte can have a narrowed range; later ones take 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        // Bytes E2 82 41 fail at 41 with bad_len 2, so to_valid_utf8 writes one U+FFFD and then
        // reads 41 afresh as "A".
        bad_len = i + 1;
    }
    return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    std::size_t bad = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    // Enough for valid input; a single bad byte grows to three, so the string may still have to
    // grow.
    out.reserve(bytes.size());
    std::size_t bad = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequence_length(bytes, i, bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

char32_t next_code_point(std::string_view s, std::size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    // Reads relative to pos, captured by reference, so each branch must decode before it moves
    // pos.
    auto cont = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[pos + i]) & 0x3F); };
    char32_t cp = 0;
    if (b0 < 0x80) {
        cp = b0;
        pos += 1;
    } else if (b0 < 0xE0) {
        cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | cont(1);
        pos += 2;
    } else if (b0 < 0xF0) {
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is U+20AC.
        cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
        pos += 3;
    } else {
        cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
        pos += 4;
    }
    return cp;
}

// cp must be a Unicode scalar value, as no check is made here. U+00DF takes the two-byte form: C3,
// then 9F.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace weburl::detail
