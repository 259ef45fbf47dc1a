#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "webshell/json_tokens.h"

namespace webshell::json_tokens {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Eight bytes with the first at the low end, whatever the machine's byte order.
std::uint64_t load_eight(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (int i = 0; i < 8; ++i) swapped |= ((word >> (8 * i)) & 0xffu) << (8 * (7 - i));
        word = swapped;
    }
    return word;
}

// The high bit of each byte below `limit` (at most 0x80). Borrows can mark a byte above a
// marked one, never below it, so the lowest mark is always right.
constexpr std::uint64_t bytes_below(std::uint64_t word, std::uint8_t limit) {
    return (word - kOnes * limit) & ~word & kHighs;
}

constexpr std::uint64_t bytes_equal(std::uint64_t word, std::uint8_t value) {
    return bytes_below(word ^ (kOnes * value), 1);
}

bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The first byte at or after `p` that needs a look of its own: a quote, a backslash, a
// control character or a byte of a multi-byte sequence.
const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__)
    // Sixteen at a time. Taken as signed, bytes of 0x80 and above are below 0x20 as well.
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                           _mm_cmplt_epi8(bytes, space));
        if (const int mask = _mm_movemask_epi8(marks); mask != 0)
            return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (end - p >= 8) {
        const std::uint64_t word = load_eight(p);
        const std::uint64_t marks =
            bytes_equal(word, '"') | bytes_equal(word, '\\') | bytes_below(word, 0x20) | (word & kHighs);
        if (marks != 0) return p + std::countr_zero(marks) / 8;
        p += 8;
    }
    while (p != end && is_plain(static_cast<unsigned char>(*p))) ++p;
    return p;
}

bool in(const char* p, unsigned char low, unsigned char high) {
    const auto c = static_cast<unsigned char>(*p);
    return c >= low && c <= high;
}

// Past one well-formed multi-byte UTF-8 sequence at `p`, or nullptr.
const char* skip_sequence(const char* p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    std::ptrdiff_t size = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        size = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        size = 3;
        if (lead == 0xe0) low = 0xa0;   // no overlong forms
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        size = 4;
        if (lead == 0xf0) low = 0x90;   // no overlong forms
        if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
    } else {
        return nullptr;
    }
    if (end - p < size || !in(p + 1, low, high)) return nullptr;
    for (std::ptrdiff_t i = 2; i < size; ++i)
        if (!in(p + i, 0x80, 0xbf)) return nullptr;
    return p + size;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hex digits after "\u" at `p`, or -1.
int read_unit(const char* p, const char* end) {
    if (end - p < 4) return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_value(p[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3f)));
    }
}

// "\u" escapes: a high surrogate must be followed at once by an escaped low one.
const char* read_unicode_escape(const char* p, const char* end, std::string& out) {
    const int first = read_unit(p, end);
    if (first < 0) return nullptr;
    p += 4;
    if (first >= 0xdc00 && first <= 0xdfff) return nullptr;
    if (first < 0xd800 || first > 0xdbff) {
        append_utf8(out, static_cast<std::uint32_t>(first));
        return p;
    }
    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return nullptr;
    const int second = read_unit(p + 2, end);
    if (second < 0xdc00 || second > 0xdfff) return nullptr;
    append_utf8(out, 0x10000 + ((static_cast<std::uint32_t>(first) - 0xd800) << 10) +
                         (static_cast<std::uint32_t>(second) - 0xdc00));
    return p + 6;
}

// The escape after a backslash at `p`, appended to `out`; past it, or nullptr.
const char* read_escape(const char* p, const char* end, std::string& out) {
    if (p == end) return nullptr;
    char plain;
    switch (*p) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': return read_unicode_escape(p + 1, end, out);
        default: return nullptr;
    }
    out.push_back(plain);
    return p + 1;
}

}  // namespace

std::optional<std::string> read_string(const char*& cursor, const char* end) {
    std::string out;
    const char* p = cursor;
    const char* run = p;  // the start of the bytes not yet appended
    for (;;) {
        p = skip_plain(p, end);
        if (p == end) return std::nullopt;
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            out.append(run, p);
            cursor = p + 1;
            return out;
        }
        if (c == '\\') {
            out.append(run, p);
            p = read_escape(p + 1, end, out);
            run = p;
        } else if (c < 0x20) {
            return std::nullopt;
        } else {
            p = skip_sequence(p, end);
        }
        if (p == nullptr) return std::nullopt;
    }
}

}  // namespace webshell::json_tokens
