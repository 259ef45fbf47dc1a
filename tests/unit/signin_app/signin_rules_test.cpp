// The pure rules of the program's shared sign-in.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "src/signin/signin_error.h"
#include "src/signin/signin_switch.h"
#include "src/signin/signin_utilities.h"
#include "src/signin/signout_stamp_writer.h"
#include "src/signin/startup_handoff.h"

namespace orvek::signin {
namespace {

using shared_signin::NetError;

TEST(SigninSwitch, OnlyATrimmedZeroSwitchesOff) {
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {
        {nullptr, true}, {"", true},    {"1", true},       {"00", true},          {"false", true},
        {"off", true},   {"0x", true},  {"0 0", true},     {"\xff", true},        {"0\xff", true},
        {"0", false},    {" 0 ", false}, {"0\n", false},   {"\t0\r\n", false},    {"\u00a00\u2003", false},
    };
    // The null case is shown as "(unset)" to tell it from the empty string, which is a case of its
    // own.
    for (const auto& c : cases) EXPECT_EQ(signin_switch_on(c.value), c.on) << (c.value ? c.value : "(unset)");
}

// A NetError goes through two separate mappings, one to an error code and one to an outcome. The
// codes keep bad_response apart from network, while the outcomes fold both into "offline".
TEST(SigninCodes, ServiceFailuresMapToTheirCodesAndWords) {
    EXPECT_EQ(error_text(error_code_for(NetError::rejected)), "refused");
    EXPECT_EQ(error_text(error_code_for(NetError::network)), "unavailable");
    EXPECT_EQ(error_text(error_code_for(NetError::bad_response)), "bad-reply");

    EXPECT_EQ(outcome_word(outcome_for(NetError::rejected)), "refused");
    EXPECT_EQ(outcome_word(outcome_for(NetError::network)), "offline");
    EXPECT_EQ(outcome_word(outcome_for(NetError::bad_response)), "offline");
}

// Covers the codes and outcomes that the test above does not reach from a NetError, such as busy
// and bad_token.
TEST(SigninCodes, EveryCodeHasItsText) {
    EXPECT_EQ(error_text(SigninErrorCode::busy), "busy");
    EXPECT_EQ(error_text(SigninErrorCode::refused), "refused");
    EXPECT_EQ(error_text(SigninErrorCode::no_vault), "no-vault");
    EXPECT_EQ(error_text(SigninErrorCode::unavailable), "unavailable");
    EXPECT_EQ(error_text(SigninErrorCode::bad_reply), "bad-reply");
    EXPECT_EQ(error_text(SigninErrorCode::bad_token), "bad-token");
    EXPECT_EQ(error_text(SigninErrorCode::bad_ticket), "bad-ticket");

    EXPECT_EQ(outcome_word(SigninOutcome::no_record), "no-record");
    EXPECT_EQ(outcome_word(SigninOutcome::busy), "busy");
    EXPECT_EQ(outcome_word(SigninOutcome::no_vault), "no-vault");
}

// The result is the larger of the clock and previous + 1, so the stamp grows even when the clock
// stands still or runs behind: at 1000 with a previous 5000 it is 5001. This matters because
// raise_stamp reacts only to a larger stamp and would ignore a repeated one. At the largest 64-bit
// value there is no room left, and the stamp stays as it is.
TEST(SignoutStamp, NextIsTheClockOrOneMoreThanThePrevious) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t now, previous, next;
    };
    const Case cases[] = {
        {1000, 0, 1000},     // no stamp yet
        {1000, 999, 1000},   // an older stamp
        {1000, 1000, 1001},  // same millisecond
        {1000, 5000, 5001},  // a stamp from a clock ahead of ours
        {1000, -7, 1000},
        {1000, kMin, 1000},
        {1000, kMax - 1, kMax},
        {1000, kMax, kMax},  // no overflow
    };
    for (const auto& c : cases) EXPECT_EQ(next_signout_stamp(c.now, c.previous), c.next) << c.previous;
}

// The state flag wins over the sign-out flag in either order, so a command line with both selects
// only the state utility.
TEST(SigninUtilitySelection, FlagsAreWholeArgumentsAnywhere) {
    struct Case {
        std::vector<std::string> args;
        SigninUtility utility;
    };
    // Other case, a trailing space, "=1" or a single dash each break the match. The length 16 in
    // the last case keeps the NUL after the flag's 15 characters, which a comparison of C strings
    // would overlook.
    const Case cases[] = {
        {{"orvek-lumaset"}, SigninUtility::none},
        {{"orvek-lumaset", "--orvek-signin-state"}, SigninUtility::state},
        {{"orvek-lumaset", "--orvek-signout"}, SigninUtility::sign_out},
        {{"orvek-lumaset", "--orvek-signout", "--orvek-signin-state"}, SigninUtility::state},
        {{"orvek-lumaset", "--orvek-signin-state", "--orvek-signout"}, SigninUtility::state},
        {{"orvek-lumaset", "https://app.orvek.ir/x", "--orvek-signout", "--orvek-signout"}, SigninUtility::sign_out},
        {{"--orvek-signout"}, SigninUtility::sign_out},  // the program name counts too
        {{"orvek-lumaset", "--ORVEK-SIGNOUT"}, SigninUtility::none},
        {{"orvek-lumaset", "--orvek-signout=1"}, SigninUtility::none},
        {{"orvek-lumaset", "--orvek-signin-state "}, SigninUtility::none},
        {{"orvek-lumaset", "-orvek-signout"}, SigninUtility::none},
        {{"orvek-lumaset", std::string("--orvek-signout\0", 16)}, SigninUtility::none},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets make a trailing space and the bounds between arguments visible in a failure
        // message.
        for (const auto& arg : c.args) shown += "[" + arg + "]";
        EXPECT_EQ(select_signin_utility(c.args), c.utility) << shown;
    }
}

}  // namespace
}  // namespace orvek::signin
