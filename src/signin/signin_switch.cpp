/*
 * Reads the environment switch of the shared sign-in, which stays on unless told otherwise: " 0 "
 * turns it off, "00" does not.
 */
#include "src/signin/signin_switch.h"

#include <cstdlib>

#include "shared-signin/src/text/utf8.h"

namespace orvek::signin {

bool signin_switch_on(const char* raw_value) {
    if (raw_value == nullptr || !shared_signin::is_valid_utf8(raw_value)) return true;
    return shared_signin::trim_unicode_space(raw_value) != "0";
}

bool shared_signin_enabled() { return signin_switch_on(std::getenv("ORVEK_SHARED_SIGNIN")); }

}  // namespace orvek::signin
