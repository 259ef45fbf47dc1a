// Faults that correct operation never meets end the process at once.
#pragma once

#include <string_view>

namespace webshell {

[[noreturn]] void fatal(std::string_view message);

}  // namespace webshell
