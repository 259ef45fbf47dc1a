// The two-letter language handed to the panel page as __OV_BOOT_LANG.
#pragma once

#include <string>

#include "src/main/environment.h"

namespace orvek {

// From LC_ALL, LC_MESSAGES, LANG in that order: the first whose part before "_", ".",
// "-" or "@", lower-cased, is exactly two bytes; else the empty text.
std::string boot_language(const EnvLookup& env);

}  // namespace orvek
