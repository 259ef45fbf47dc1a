#include "src/update/update_base64.h"

#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#define ORVEK_CHUNK_SSSE3 1
#endif

namespace orvek {
namespace {

constexpr std::int8_t kBad = -1;
constexpr std::int8_t kSkip = -2;
constexpr std::int8_t kEnd = -3;

constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(kBad);
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<std::int8_t>(i);
        table['a' + i] = static_cast<std::int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::int8_t>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    for (unsigned char c : {'\t', '\n', '\r', ' '}) table[c] = kSkip;
    table['='] = kEnd;
    return table;
}
constexpr auto kTable = make_table();

// The 16-bit accumulator and its bit count, carried across the symbols of one text.
struct Bits {
    std::uint16_t accumulator = 0;
    unsigned count = 0;

    // True when the symbol completed a byte, then in `out`.
    bool push(std::uint8_t value, std::uint8_t& out) {
        accumulator = static_cast<std::uint16_t>(accumulator * 64u + value);
        if (count < 2) {
            count += 6;
            return false;
        }
        count -= 2;
        out = static_cast<std::uint8_t>(accumulator >> count);
        return true;
    }
};

// For whole groups: each symbol's value already shifted to its place among the group's 24
// bits, by position in the group, with a bit of its own set for anything but a symbol.
constexpr std::uint32_t kNotSymbol = 1u << 31;
using GroupTables = std::array<std::array<std::uint32_t, 256>, 4>;
constexpr GroupTables make_group_tables() {
    GroupTables tables{};
    for (unsigned position = 0; position < 4; ++position)
        for (unsigned c = 0; c < 256; ++c)
            tables[position][c] = kTable[c] < 0 ? kNotSymbol
                                                : static_cast<std::uint32_t>(kTable[c]) << (18 - 6 * position);
    return tables;
}
constexpr auto kGroup = make_group_tables();

// The 24 bits of the four symbols at `p`, with kNotSymbol set when any is none.
std::uint32_t group_at(const char* p) {
    return kGroup[0][static_cast<unsigned char>(p[0])] | kGroup[1][static_cast<unsigned char>(p[1])] |
           kGroup[2][static_cast<unsigned char>(p[2])] | kGroup[3][static_cast<unsigned char>(p[3])];
}

#if ORVEK_CHUNK_SSSE3
// Sixteen symbols (four groups) at a time where the processor has SSSE3, while at least 32
// characters remain: each store writes 16 bytes, 4 past the block's own, which the next
// block or the scalar groups overwrite and the buffer's slack holds.
__attribute__((target("ssse3"))) const char* decode_blocks(const char* p, const char* end, std::uint8_t*& out) {
    const auto between = [](__m128i x, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const __m128i pairs = _mm_set1_epi32(0x01400140);   // two symbols a, b: a * 64 + b
    const __m128i quads = _mm_set1_epi32(0x00011000);   // two pairs ab, cd: ab * 4096 + cd
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    while (end - p >= 32) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i upper = between(x, 'A', 'Z'), lower = between(x, 'a', 'z'), digit = between(x, '0', '9');
        const __m128i plus = _mm_cmpeq_epi8(x, _mm_set1_epi8('+')), slash = _mm_cmpeq_epi8(x, _mm_set1_epi8('/'));
        const __m128i symbol = _mm_or_si128(_mm_or_si128(_mm_or_si128(upper, lower), _mm_or_si128(digit, plus)), slash);
        if (_mm_movemask_epi8(symbol) != 0xffff) break;  // the scalar path judges this block
        const __m128i shift = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(upper, _mm_set1_epi8(-'A')), _mm_and_si128(lower, _mm_set1_epi8(26 - 'a'))),
            _mm_or_si128(_mm_or_si128(_mm_and_si128(digit, _mm_set1_epi8(52 - '0')),
                                      _mm_and_si128(plus, _mm_set1_epi8(62 - '+'))),
                         _mm_and_si128(slash, _mm_set1_epi8(63 - '/'))));
        const __m128i values = _mm_add_epi8(x, shift);
        const __m128i groups = _mm_madd_epi16(_mm_maddubs_epi16(values, pairs), quads);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(groups, order));
        out += 12;
        p += 16;
    }
    return p;
}
#endif

// Runs of four symbols while the bit count stands at 0, three bytes each: exactly what
// pushing them one by one gives (the bytes of a group use none of the older bits). Stops
// at the first group holding anything but symbols.
const char* decode_whole_groups(const char* p, const char* end, std::uint8_t*& out, Bits& bits) {
#if ORVEK_CHUNK_SSSE3
    if (__builtin_cpu_supports("ssse3")) {
        const char* const start = p;
        p = decode_blocks(p, end, out);
        if (p != start) bits.accumulator = static_cast<std::uint16_t>(group_at(p - 4));  // as the last group left it
    }
#endif
    while (end - p >= 4) {
        const std::uint32_t group = group_at(p);
        if ((group & kNotSymbol) != 0) break;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
        out += 3;
        p += 4;
        bits.accumulator = static_cast<std::uint16_t>(group);
    }
    return p;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_chunk_base64(std::string_view text) {
    // Sized up front and cut to what was written: no growth checks in the loop.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::uint8_t* out = bytes.data();
    Bits bits;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (true) {
        if (bits.count == 0) p = decode_whole_groups(p, end, out, bits);
        if (p == end) break;
        const std::int8_t value = kTable[static_cast<unsigned char>(*p++)];
        if (value >= 0) {
            if (bits.push(static_cast<std::uint8_t>(value), *out)) ++out;
        } else if (value == kEnd) {
            break;
        } else if (value == kBad) {
            return std::nullopt;
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

std::optional<std::vector<std::uint8_t>> decode_base64_exact(std::string_view text, std::size_t size) {
    const std::size_t symbols = (size * 8 + 5) / 6;
    const std::size_t padded = (size + 2) / 3 * 4;
    if (text.size() != padded) return std::nullopt;
    for (std::size_t i = symbols; i < padded; ++i)
        if (text[i] != '=') return std::nullopt;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    Bits bits;
    for (char c : text.substr(0, symbols)) {
        const std::int8_t value = kTable[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        std::uint8_t byte;
        if (bits.push(static_cast<std::uint8_t>(value), byte)) bytes.push_back(byte);
    }
    // Canonical form: the bits of the last symbol that no byte used are zero.
    if ((bits.accumulator & ((1u << bits.count) - 1)) != 0) return std::nullopt;
    return bytes;
}

}  // namespace orvek
