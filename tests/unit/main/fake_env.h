// An environment made of a fixed table, for the locale rules.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "src/main/environment.h"

namespace orvek::testing {

inline EnvLookup fake_env(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto found = vars.find(name);
        if (found == vars.end()) return std::nullopt;
        return found->second;
    };
}

}  // namespace orvek::testing
