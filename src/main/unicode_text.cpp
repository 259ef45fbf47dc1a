/*
 * Checks, trims, lower-cases and cuts UTF-8 text by walking it one code point at a time.
 * next_code_point is the shared step: it advances a byte offset and signals malformed input with a
 * negative value, which validation rejects and trimming treats as ordinary text. Trimming and
 * cutting return views into the caller's text, so that text must outlive them.
 */
#include "src/main/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <memory>

namespace orvek {
namespace {

// Decodes the code point at `offset` and moves past it; malformed bytes give a negative value.
UChar32 next_code_point(std::string_view text, std::size_t& offset) {
    UChar32 c = 0;
    auto i = static_cast<std::int32_t>(offset);
    // U8_NEXT reads a byte before it checks anything, so offset must be below the text's size; the
    // loops here test that first. It moves on by at least one byte even on malformed input, so
    // they end.
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, static_cast<std::int32_t>(text.size()), c);
    offset = static_cast<std::size_t>(i);
    return c;
}

// ASCII text needs none of ICU's tables, which start-up would otherwise page in.
bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool is_white_space(UChar32 c) {
    // The ASCII range covers the space and the codes 9 to 13, tab to carriage return.
    if (c >= 0 && c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_isUWhiteSpace(c);
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();)
        if (next_code_point(text, offset) < 0) return false;
    return true;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!is_white_space(next_code_point(text, next))) break;
        begin = next;
    }
    std::size_t end = begin;
    // Scans forward and moves end past each character that is not white space, so inner spaces
    // stay. For " a b " begin is 1 and end goes to 2, then 4, which leaves "a b". Blank text
    // leaves end equal to begin and gives an empty view.
    for (std::size_t offset = begin; offset < text.size();) {
        if (!is_white_space(next_code_point(text, offset))) end = offset;
    }
    return text.substr(begin, end - begin);
}

std::string to_lower_unicode(std::string_view text) {
    if (is_ascii(text)) {
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return lower;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), ucasemap_close);
    if (U_FAILURE(status)) return std::string(text);
    std::string out(text.size() * 3 + 4, '\0');
    // The first try has room for three times the input plus four bytes. On overflow ICU returns
    // the length it needs, and the second try uses a buffer of that size plus a terminator.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Reset on each try, because ICU functions do nothing when the status already holds an
        // error.
        status = U_ZERO_ERROR;
        const std::int32_t written =
            ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                 static_cast<std::int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(static_cast<std::size_t>(written) + 1);
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(written));
        return out;
    }
    return std::string(text);
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
    std::size_t offset = 0;
    // The offset stops only between decoded sequences, so a character is never split: two code
    // points of "héllo" end at byte 3. A malformed sequence also counts as one.
    for (std::size_t taken = 0; taken < count && offset < text.size(); ++taken) next_code_point(text, offset);
    return text.substr(0, offset);
}

}  // namespace orvek
