/*
 * Checks the lookup from a command's name to its handler: find_command returns the handler's
 * address, or null for a name it does not serve. The second test compares that answer with the
 * manifest's list of commands.
 */
#include <gtest/gtest.h>

#include <set>

#include "manifest/permissions.h"
#include "src/main/dispatcher.h"
#include "src/main/gate_commands.h"
#include "src/main/speech_commands.h"
#include "src/update/update_commands.h"

namespace orvek {
namespace {

TEST(Dispatcher, SelectsByExactName) {
    EXPECT_EQ(find_command("tts_stop"), &tts_stop);
    EXPECT_EQ(find_command("tts_speak"), &tts_speak);
    EXPECT_EQ(find_command("orvek_gate_open"), &orvek_gate);
    EXPECT_EQ(find_command("orvek_gate_show"), &orvek_gate);
    EXPECT_EQ(find_command("orvek_update_chunk"), &orvek_update_chunk);
    for (std::string_view name : {"TTS_STOP", "tts_stop ", " tts_stop", "tts_sto", "tts_stopp", "tts_", ""})
        EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
    // The explicit length of 9 keeps the NUL after the eight letters of the name; the lookup must
    // compare whole lengths and not stop at a NUL.
    EXPECT_EQ(find_command(std::string_view("tts_stop\0", 9)), nullptr);
}

TEST(Dispatcher, ServesTheBuiltCommandsOnly) {
    const std::set<std::string_view> served = {"tts_stop", "tts_speak", "tts_available", "orvek_gate_open",
                                               "orvek_gate_show", "orvek_app_ready", "orvek_open_app_window",
                                               "orvek_window_ctl", "orvek_open_window",
                                               "orvek_update_begin", "orvek_update_chunk", "orvek_update_install",
                                               "orvek_signin_state", "orvek_signin_mint", "orvek_signin_share",
                                               "orvek_signin_forget", "orvek_signin_forget_here"};
    // Checks both directions: a listed command must have a handler exactly when it is in `served`,
    // so giving a manifest command a handler means adding it there.
    for (std::string_view name : manifest::kAppCommands)
        EXPECT_EQ(find_command(name) != nullptr, served.count(name) == 1) << name;
}

}  // namespace
}  // namespace orvek
