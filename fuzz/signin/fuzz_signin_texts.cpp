// Feeds arbitrary bytes to each of the sign-in library's text readers and checks what
// each promises about its result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared-signin/src/folder/signout_stamp.h"
#include "shared-signin/src/net/signin_origin.h"
#include "shared-signin/src/record/shared_record.h"
#include "shared-signin/src/url/handoff_url.h"
#include "weburl/url.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

int upper_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void check_record(std::string_view input) {
    const auto record = shared_signin::shared_record_from_json(input);
    if (!record) return;
    const auto again = shared_signin::shared_record_from_json(shared_signin::shared_record_to_json(*record));
    check(again && again->v() == record->v() && again->user_id() == record->user_id() &&
          again->refresh_token() == record->refresh_token() && again->updated_at() == record->updated_at());
}

void check_stamp(std::string_view input) {
    const std::int64_t stamp = shared_signin::parse_stamp(input);
    if (stamp == 0) return;
    // A non-zero stamp's digits stand in the input (leading zeros aside).
    std::string digits = std::to_string(stamp);
    if (digits.front() == '-') digits.erase(0, 1);
    check(input.find(digits) != std::string_view::npos);
}

void check_next(std::string_view input, const weburl::Url& origin) {
    const std::string path = shared_signin::normalize_next(input);
    check(path.starts_with('/') && !path.starts_with("//"));
    // Past its one slash the path is kept byte for byte.
    check(input.find(std::string_view(path).substr(1)) != std::string_view::npos);
    // Resolved as the browser will resolve it, it names a page on the sign-in origin.
    const auto resolved = weburl::parse(path, &origin);
    check(resolved && resolved->origin() == shared_signin::signin_origin);
}

void check_pct(std::string_view input) {
    const std::string encoded = shared_signin::pct_encode(input);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        if (is_unreserved(c)) {
            decoded.push_back(encoded[i]);
            continue;
        }
        check(c == '%' && i + 2 < encoded.size());
        const int high = upper_hex_value(encoded[i + 1]);
        const int low = upper_hex_value(encoded[i + 2]);
        check(high >= 0 && low >= 0);
        const auto byte = static_cast<unsigned char>(high * 16 + low);
        check(!is_unreserved(byte));  // unreserved bytes stay as they are
        decoded.push_back(static_cast<char>(byte));
        i += 2;
    }
    check(decoded == input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_record(input);
    check_stamp(input);
    static const auto origin = weburl::parse(shared_signin::signin_origin);
    check(origin.has_value());
    check_next(input, *origin);
    check_pct(input);
    return 0;
}
