// The per-run invoke key that every page request must carry.
#pragma once

#include <string>
#include <string_view>

namespace webshell {

// 128 bits from the system's random source, as 32 lower-case hex digits. The process
// stops when the random source cannot be read.
std::string draw_invoke_key();

// Compares in time independent of where the texts differ.
bool invoke_key_matches(std::string_view expected, std::string_view received);

}  // namespace webshell
