// The command-line sign-in utilities: show or end the shared sign-in without a window.
#pragma once

#include <span>
#include <string>

namespace orvek::signin {

enum class SigninUtility { none, state, sign_out };

// "--orvek-signin-state" anywhere (program name included) wins over "--orvek-signout";
// whole arguments, byte for byte.
SigninUtility select_signin_utility(std::span<const std::string> args);

// Runs the utility, writes its one line and returns the exit status (0, or 2 when the
// sign-out fails). Needs no display.
int run_signin_utility(SigninUtility utility);

}  // namespace orvek::signin
