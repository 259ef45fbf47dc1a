// The on/off switch of the whole shared sign-in.
#pragma once

namespace orvek::signin {

// Whether a raw ORVEK_SHARED_SIGNIN value leaves shared sign-in on: off only for "0"
// with Unicode white space around it; unset (null) or not UTF-8 means on.
bool signin_switch_on(const char* raw_value);

// Reads ORVEK_SHARED_SIGNIN at every call.
bool shared_signin_enabled();

}  // namespace orvek::signin
