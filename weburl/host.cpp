/*
 * Turns the text of a URL host into its serialised form, or into nothing when it is not valid.
 * parse_host picks the route: a leading '[' means IPv6, which is parsed into eight 16-bit pieces
 * and written back in short form; an opaque host is checked and percent-encoded; other input goes
 * through domain_to_ascii. If the last label of that result is a number, the host must parse as
 * IPv4 or fail. The helpers share no state and report failure as an empty optional.
 */
#include "weburl/host.h"

#include <array>
#include <cstdint>

#include "weburl/percent_encode.h"
#include "weburl/url.h"
#include "weburl/utf8.h"

namespace weburl::detail {
namespace {

// The dot-separated parts of `s`, without the one empty part a trailing dot leaves.
// Returns how many there are, or one more than `parts` holds when they do not fit.
std::size_t split_ipv4_parts(std::string_view s, std::array<std::string_view, 4>& parts) {
    if (s.ends_with('.')) s.remove_suffix(1);
    std::size_t count = 0;
    std::size_t start = 0;
    // Runs up to i == s.size() so that the last part is closed too; an empty string gives one
    // empty part, so the count is at least 1.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == '.') {
            // A fifth part has no slot: "1.2.3.4.5" returns 5, which parse_ipv4 rejects before it
            // reads the parts.
            if (count == parts.size()) return count + 1;
            parts[count++] = s.substr(start, i - start);
            start = i + 1;
        }
    }
    return count;
}

// Value of one IPv4 part in decimal, octal ("0" prefix) or hex ("0x" prefix);
// saturates above 2^32 so that huge parts still fail the range checks.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        radix = 16;
        // A bare "0x" leaves no digits, so the loop is skipped and the value is 0.
        input.remove_prefix(2);
    } else if (input.size() >= 2 && input[0] == '0') {
        radix = 8;
        input.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit = 0;
        if (is_ascii_digit(c)) {
            digit = static_cast<unsigned>(c - '0');
        } else if (radix == 16 && is_ascii_hex_digit(c)) {
            digit = static_cast<unsigned>(ascii_lower(c) - 'a' + 10);
        } else {
            return std::nullopt;
        }
        // Catches 8 and 9 in octal, so "08" fails rather than being read as decimal.
        if (digit >= radix) return std::nullopt;
        value = value * radix + digit;
        // The cap also keeps the next step within 64 bits: at most 2^33 * 16 + 15.
        if (value > (std::uint64_t{1} << 33)) value = std::uint64_t{1} << 33;
    }
    return value;
}

// Decides from the last label alone whether the host has to be IPv4. The all-digits test is needed
// besides the parse: "09" is not valid octal but still counts, so that parse_ipv4 then fails the
// host.
bool ends_in_a_number(std::string_view input) {
    if (input.ends_with('.')) input.remove_suffix(1);
    const std::size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) all_digits = all_digits && is_ascii_digit(c);
        if (all_digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view input) {
    std::array<std::string_view, 4> parts;
    const std::size_t count = split_ipv4_parts(input, parts);
    if (count > parts.size()) return std::nullopt;
    std::array<std::uint64_t, 4> numbers{};
    for (std::size_t i = 0; i < count; ++i) {
        auto n = parse_ipv4_number(parts[i]);
        if (!n) return std::nullopt;
        numbers[i] = *n;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    const std::uint64_t last = numbers[count - 1];
    // The last part fills the bytes that the others leave. With two parts the limit is 2^24, so
    // "1.256" is 2^24 + 256 and comes out as 1.0.1.0.
    if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    out.reserve(15);
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto octet = static_cast<unsigned>((address >> shift) & 0xFF);
        if (octet >= 100) out += static_cast<char>('0' + octet / 100);
        if (octet >= 10) out += static_cast<char>('0' + octet / 10 % 10);
        out += static_cast<char>('0' + octet % 10);
        if (shift != 0) out += '.';
    }
    return out;
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    // Gives -1 past the end, so the loops can look ahead without a bounds check.
    auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        // Holds the index just after the "::". The index stepped over stays zero, so "::" stands
        // for at least one piece.
        compress = ++piece;
    }
    while (at(p) != -1) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && at(p) != -1 && is_ascii_hex_digit(input[p])) {
            const char c = ascii_lower(input[p]);
            value = value * 16 + static_cast<unsigned>(is_ascii_digit(c) ? c - '0' : c - 'a' + 10);
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            // The digits just read as hex are really the first decimal number, so go back and read
            // them again.
            p -= length;
            // Four decimal numbers fill two pieces, so piece 6 is the last possible start.
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (at(p) != -1) {
                std::optional<unsigned> v4;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (at(p) == -1 || !is_ascii_digit(input[p])) return std::nullopt;
                while (at(p) != -1 && is_ascii_digit(input[p])) {
                    const unsigned number = static_cast<unsigned>(input[p] - '0');
                    if (!v4) {
                        v4 = number;
                    } else if (*v4 == 0) {
                        return std::nullopt;
                    } else {
                        v4 = *v4 * 10 + number;
                    }
                    if (*v4 > 255) return std::nullopt;
                    ++p;
                }
                // Two numbers share one piece: 1 and 2 become 0x0102.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == -1) return std::nullopt;
        } else if (at(p) != -1) {
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        // Moves the pieces read after "::" to the end, last one first. For "1::2", piece is 3 and
        // compress is 2, so one swap exchanges address[7] with address[2] and leaves zeros
        // between.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    std::size_t best_start = 8, best_len = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        if (i == best_start) {
            // The piece before the run has already written one ':', so only a run at the start
            // needs both.
            out += (i == 0) ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned nibble = (address[i] >> shift) & 0xF;
            // Drops leading zeros, but the lowest nibble is written in any case, so a zero piece
            // gives "0".
            if (nibble != 0 || started || shift == 0) {
                out += kHex[nibble];
                started = true;
            }
        }
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(c)) return std::nullopt;
    }
    std::string out;
    percent_encode(out, input, EncodeSet::kC0Control);
    return out;
}

}  // namespace

bool is_forbidden_host_code_point(char c) {
    switch (c) {
        case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

std::optional<std::string> parse_host(std::string_view input, bool is_opaque) {
    // Comes before the opaque test, so bracketed IPv6 is read the same way for both kinds of URL.
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return std::nullopt;
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        return serialize_ipv6(*address);
    }
    if (is_opaque) return parse_opaque_host(input);
    // Most hosts hold no '%': skip the decoding copies for them.
    auto ascii = input.find('%') == std::string_view::npos ? domain_to_ascii(input)
                                                            : domain_to_ascii(to_valid_utf8(percent_decode(input)));
    if (!ascii) return std::nullopt;
    if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

}  // namespace weburl::detail
