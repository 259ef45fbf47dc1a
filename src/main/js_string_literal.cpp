#include "src/main/js_string_literal.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace orvek {
namespace {

bool is_unprintable(UChar32 c) {
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        case U_SPACE_SEPARATOR:
            return c != U' ';
        default:
            return false;
    }
}

void append_code_point_escape(std::string& out, UChar32 c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
    out += buffer;
}

}  // namespace

std::string quote_js_string(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t begin = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for malformed bytes. The flag is kept because c is
        // overwritten, and the bad source bytes must not be copied out below.
        const bool malformed = c < 0;
        if (malformed) c = 0xFFFD;
        // Each continue goes on with the outer loop, so a character with a short escape skips the
        // tests below.
        switch (c) {
            case '\\': out += "\\\\"; continue;
            case '"': out += "\\\""; continue;
            case '\t': out += "\\t"; continue;
            case '\r': out += "\\r"; continue;
            case '\n': out += "\\n"; continue;
            case 0:
                // "\0" before a digit would read as a legacy octal escape (or fail in
                // strict code), so that case takes the code-point form.
                if (i < length && bytes[i] >= '0' && bytes[i] <= '9')
                    append_code_point_escape(out, 0);
                else
                    out += "\\0";
                continue;
            default: break;
        }
        if (c > 0x1F && c < 0x7F) {
            out += static_cast<char>(c);  // printable ASCII: no need for ICU's tables
        } else if (is_unprintable(c) || u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) {
            append_code_point_escape(out, c);
        } else if (malformed) {
            out += "\xEF\xBF\xBD";
        } else {
            out.append(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
        }
    }
    out += '"';
    return out;
}

}  // namespace orvek
