// Domain to ASCII: UTS 46 ToASCII through ICU's uidna, with the URL Standard's
// settings (beStrict false).
#include <unicode/uidna.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "weburl/percent_encode.h"
#include "weburl/url.h"
#include "weburl/utf8.h"
#include "weburl/uts46_updates.h"

namespace weburl {
namespace {

struct UidnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using UidnaPtr = std::unique_ptr<UIDNA, UidnaCloser>;

// CheckBidi and CheckJoiners on; UseSTD3ASCIIRules and CheckHyphens off (ICU's
// defaults); nontransitional processing. The object is immutable and thread-safe.
const UIDNA* uts46() {
    static const UidnaPtr idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UidnaPtr created(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                             UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                         &status));
        return U_SUCCESS(status) ? std::move(created) : UidnaPtr{};
    }();
    return idna.get();
}

// Errors that the URL Standard's settings switch off: CheckHyphens false and
// VerifyDnsLength false. Every other error bit fails the domain.
constexpr std::uint32_t kIgnoredErrors = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                         UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                         UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;

constexpr std::array<bool, 128> build_forbidden_domain_table() {
    std::array<bool, 128> table{};
    for (int b = 0; b <= 0x20; ++b) table[b] = true;
    table[0x7F] = true;
    for (char c : std::string_view("#%/:<>?@[\\]^|")) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 128> kForbiddenDomain = build_forbidden_domain_table();

bool is_forbidden_domain_code_point(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 && kForbiddenDomain[b];
}

enum class AsciiDomain { kNotAscii, kValid, kInvalid };

// Lower-cases ASCII `raw` into `out` and checks it in the same pass; stops at the
// first non-ASCII byte, which needs IDNA.
AsciiDomain lower_ascii_domain(std::string_view raw, std::string& out) {
    out.resize(raw.size());
    bool forbidden = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b >= 0x80) return AsciiDomain::kNotAscii;
        forbidden = forbidden || kForbiddenDomain[b];
        out[i] = detail::ascii_lower(raw[i]);
    }
    return forbidden || out.empty() ? AsciiDomain::kInvalid : AsciiDomain::kValid;
}

std::optional<std::string> uts46_to_ascii(const std::string& domain) {
    const UIDNA* idna = uts46();
    if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) return std::nullopt;
    std::string out(domain.size() * 4 + 64, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()),
                                                           out.data(), static_cast<std::int32_t>(out.size()), &info,
                                                           &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

}  // namespace

// ASCII input is only lower-cased, whatever ToASCII would say (web compatibility):
// "xn--" labels that do not decode stay as they are.
std::optional<std::string> domain_to_ascii(std::string_view raw) {
    std::string result;
    switch (lower_ascii_domain(raw, result)) {
        case AsciiDomain::kValid: return result;
        case AsciiDomain::kInvalid: return std::nullopt;
        case AsciiDomain::kNotAscii: break;
    }
    const std::string domain = detail::to_valid_utf8(raw);
    auto ascii = uts46_to_ascii(detail::apply_uts46_updates(domain));
    if (!ascii || ascii->empty()) return std::nullopt;
    for (char c : *ascii) {
        if (is_forbidden_domain_code_point(c)) return std::nullopt;
    }
    return ascii;
}

}  // namespace weburl
