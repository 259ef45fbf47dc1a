/*
 * Makes the random key from kernel bytes written out as hex, and checks a received key against it
 * without stopping at the first difference.
 */
#include "webshell/invoke_key.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "webshell/fatal.h"

namespace webshell {

std::string draw_invoke_key() {
    std::uint8_t bytes[16];
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked or be interrupted by a signal, so this goes on
    // until all 16 are filled.
    while (filled < sizeof bytes) {
        ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            fatal("cannot read the system's random source");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    key.reserve(32);
    for (std::uint8_t b : bytes) {
        key.push_back(kHex[b >> 4]);
        key.push_back(kHex[b & 0xf]);
    }
    return key;
}

bool invoke_key_matches(std::string_view expected, std::string_view received) {
    // An empty expected key matches nothing, not even an empty text.
    if (expected.size() != received.size() || expected.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ received[i]);
    return diff == 0;
}

}  // namespace webshell
