/*
 * Reads variables as checked UTF-8 copies and fills in missing ones, ending the process if that
 * fails.
 */
#include "src/main/environment.h"

#include <cstdio>
#include <cstdlib>

#include "src/main/unicode_text.h"

namespace orvek {

std::optional<std::string> process_env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    // Copied because a later setenv may invalidate getenv's pointer. A variable set to nothing
    // gives an empty string, not nullopt.
    return std::string(value);
}

void set_env_default_one(const char* name) {
    if (std::getenv(name) != nullptr) return;
    if (setenv(name, "1", 1) != 0) {
        std::perror("setenv");
        std::abort();
    }
}

}  // namespace orvek
