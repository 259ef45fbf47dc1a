#include "weburl/uts46_updates.h"

#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

struct Update {
    char32_t from;
    char32_t to;  // 0: ignored (mapped to nothing)
};

// Unicode 15.1: U+1E9E maps to U+00DF instead of "ss". Unicode 16.0: capital letters
// whose small letter came later map to it; five CJK compatibility ideographs map to
// their NFKC form; the Mongolian vowel separator and the deprecated format
// characters U+206A..U+206F are ignored.
constexpr Update kUpdates[] = {
    {0x04C0, 0x04CF},   {0x180E, 0},        {0x1E9E, 0x00DF},   {0x206A, 0},        {0x206B, 0},
    {0x206C, 0},        {0x206D, 0},        {0x206E, 0},        {0x206F, 0},        {0x2183, 0x2184},
    {0x2F868, 0x36FC},  {0x2F874, 0x5F53},  {0x2F91F, 0x243AB}, {0x2F95F, 0x7AEE},  {0x2F9BF, 0x45D7},
};

const Update* find_update(char32_t cp) {
    for (const auto& u : kUpdates) {
        if (u.from == cp) return &u;
    }
    return nullptr;
}

}  // namespace

std::string apply_uts46_updates(std::string_view domain) {
    std::string out;
    out.reserve(domain.size());
    for (std::size_t pos = 0; pos < domain.size();) {
        const std::size_t start = pos;
        const char32_t cp = next_code_point(domain, pos);
        if (const Update* u = cp >= 0x80 ? find_update(cp) : nullptr) {
            if (u->to != 0) append_utf8(out, u->to);
        } else {
            out.append(domain, start, pos - start);
        }
    }
    return out;
}

}  // namespace weburl::detail
