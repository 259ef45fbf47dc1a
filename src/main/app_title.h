// The product title chosen from the user's preferred language.
#pragma once

#include <string>
#include <string_view>

#include "src/main/environment.h"

namespace orvek {

inline constexpr std::string_view kLatinTitle = "Lumaset";
inline constexpr std::string_view kPersianTitle = "لوماست";

// True when the language or locale tag names Persian ("fa", "fa_IR.UTF-8", "prs", ...).
bool is_persian_locale(std::string_view tag);

// Reads LANGUAGE, LC_ALL, LC_MESSAGES and LANG through `env`.
std::string localized_app_title(const EnvLookup& env);

}  // namespace orvek
