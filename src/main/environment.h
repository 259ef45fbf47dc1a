// Reading the process environment as text.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orvek {

// Looks a variable up by name; absent when unset or not valid UTF-8.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The lookup over the real process environment.
std::optional<std::string> process_env_text(const char* name);

// Sets `name` to "1" unless it is present (any value, the empty one included).
void set_env_default_one(const char* name);

}  // namespace orvek
