// Base64 (RFC 4648 standard alphabet) for the self-update: the page's chunks, decoded by
// their own exact rules, and the fixed-size keys and signatures, decoded strictly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace orvek {

// A chunk: tab, line feed, carriage return and space are skipped; the first "=" ends the
// text; padding is optional; a last lone symbol and left-over bits are dropped. Any other
// byte fails the whole chunk.
std::optional<std::vector<std::uint8_t>> decode_chunk_base64(std::string_view text);

// Exactly `size` bytes in canonical padded form (no white space, no other text, unused
// bits zero); anything else is nothing.
std::optional<std::vector<std::uint8_t>> decode_base64_exact(std::string_view text, std::size_t size);

}  // namespace orvek
