/*
 * Shows or ends the shared sign-in from the command line. select_signin_utility picks the task
 * from the arguments; run_signin_utility builds the context and runs it on the calling thread, so
 * a sign-out blocks while it waits for the lock and the service.
 */
#include "src/signin/signin_utilities.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <variant>

#include "shared-signin/src/folder/signin_dir.h"
#include "shared-signin/src/record/record_store.h"
#include "src/signin/forget_everywhere.h"
#include "src/signin/signin_context.h"

namespace orvek::signin {
namespace {

void write_line(std::FILE* stream, const std::string& line) {
    std::fputs((line + "\n").c_str(), stream);
    std::fflush(stream);
}

int run_state(SigninContext& context) {
    // A vault that cannot be read also shows as "signed out", and the exit status is 0 either way.
    const bool signed_in = std::holds_alternative<shared_signin::SharedRecord>(shared_signin::load_record(context.ids));
    write_line(stdout, std::string("shared sign-in: ") + (signed_in ? "signed in" : "signed out"));
    return 0;
}

int run_sign_out(SigninContext& context) {
    const JobResult result = forget_everywhere(context, OwnStamp::news);
    if (!result) {
        write_line(stderr, "shared sign-in: sign-out failed (" + std::string(error_text(result.error())) + ")");
        return 2;
    }
    // A missing record still counts as success: the flag picks the text, and the status stays 0.
    write_line(stdout, std::string("shared sign-in: signed out (") + (*result ? "record removed" : "no record") + ")");
    return 0;
}

}  // namespace

SigninUtility select_signin_utility(std::span<const std::string> args) {
    const auto given = [&](const char* flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
    if (given("--orvek-signin-state")) return SigninUtility::state;
    if (given("--orvek-signout")) return SigninUtility::sign_out;
    return SigninUtility::none;
}

int run_signin_utility(SigninUtility utility) {
    // Returns before a folder is looked up or a client is built.
    if (utility == SigninUtility::none) return 0;
    std::string folder = shared_signin::signin_dir();
    SigninContext context = signin_context(std::move(folder));
    return utility == SigninUtility::state ? run_state(context) : run_sign_out(context);
}

}  // namespace orvek::signin
