#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "webshell/json_tokens.h"

namespace webshell::json_tokens {
namespace {

bool is_digit(const char* p, const char* end) { return p != end && *p >= '0' && *p <= '9'; }

const char* skip_digits(const char* p, const char* end) {
    while (is_digit(p, end)) ++p;
    return p;
}

// The parts of a number that its grammar found.
struct NumberText {
    const char* start;          // at the sign or first digit
    const char* digits;         // at the first digit of the whole part
    const char* whole_end;      // past the whole part
    const char* fraction_end;   // past the fraction (== whole_end without one)
    const char* exponent;       // at the exponent's sign or first digit; nullptr without one
    const char* end;
    bool negative() const { return *start == '-'; }
    bool whole() const { return fraction_end == whole_end && exponent == nullptr; }
};

// RFC 8259's number: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
std::optional<NumberText> scan(const char* p, const char* end) {
    NumberText text{};
    text.start = p;
    if (*p == '-') ++p;
    text.digits = p;
    if (!is_digit(p, end)) return std::nullopt;
    p = *p == '0' ? p + 1 : skip_digits(p, end);
    text.whole_end = p;
    if (p != end && *p == '.') {
        if (!is_digit(++p, end)) return std::nullopt;
        p = skip_digits(p, end);
    }
    text.fraction_end = p;
    if (p != end && (*p == 'e' || *p == 'E')) {
        text.exponent = ++p;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!is_digit(p, end)) return std::nullopt;
        p = skip_digits(p, end);
    }
    text.end = p;
    return text;
}

// Whether a number that no double holds is too large (rather than too small): its first
// significant digit stands at or above the units. Out-of-range values lie beyond 1e308 or
// below 1e-323, so this rough position decides.
bool too_large(const NumberText& text) {
    constexpr std::int64_t kCap = 1'000'000'000'000'000;  // far beyond any digit count
    std::int64_t exponent = 0;
    if (text.exponent != nullptr) {
        const char* p = text.exponent;
        const bool minus = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        for (; p != text.end; ++p) exponent = std::min(kCap, exponent * 10 + (*p - '0'));
        if (minus) exponent = -exponent;
    }
    // The whole part has no leading zeros: when it is not "0" its first digit leads.
    if (*text.digits != '0') return (text.whole_end - text.digits - 1) + exponent >= 0;
    if (text.fraction_end == text.whole_end) return false;  // zero is never out of range
    const char* p = text.whole_end + 1;                      // past the '.'
    while (p != text.fraction_end && *p == '0') ++p;
    if (p == text.fraction_end) return false;
    return -(p - text.whole_end) + exponent >= 0;
}

}  // namespace

std::optional<nlohmann::json> read_number(const char*& cursor, const char* end) {
    const auto text = scan(cursor, end);
    if (!text) return std::nullopt;
    cursor = text->end;
    if (text->whole()) {
        // As nlohmann: a whole number that its integer type cannot hold becomes a double.
        if (text->negative()) {
            std::int64_t value = 0;
            if (std::from_chars(text->start, text->end, value).ec == std::errc())
                return nlohmann::json(static_cast<nlohmann::json::number_integer_t>(value));
        } else {
            std::uint64_t value = 0;
            if (std::from_chars(text->start, text->end, value).ec == std::errc())
                return nlohmann::json(static_cast<nlohmann::json::number_unsigned_t>(value));
        }
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(text->start, text->end, value);
    if (error == std::errc() && stop == text->end) return nlohmann::json(value);
    if (error != std::errc::result_out_of_range || too_large(*text)) return std::nullopt;
    return nlohmann::json(text->negative() ? -0.0 : 0.0);  // too small: rounds to zero
}

}  // namespace webshell::json_tokens
