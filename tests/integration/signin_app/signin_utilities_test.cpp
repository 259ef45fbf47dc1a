// The command-line utilities of the real program binary, without a display.

#include <chrono>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "signin_app_fixture.h"

namespace orvek::signin {
namespace {

using nlohmann::json;
using signin_test::SigninService;

// Standard output alone, or standard error alone, of the program with `args`.
signin_test::RunResult run_program(const std::string& args, bool stderr_only = false) {
    // The order matters: "2>&1 >/dev/null" first points standard error at the captured output and
    // then discards standard output. The other way round both would be discarded.
    const std::string redirect = stderr_only ? " 2>&1 >/dev/null" : " 2>/dev/null";
    // With "sh -c" the argument after the script becomes $0, so the program's path stays one
    // quoted word while `args` is pasted into the script and split by the shell.
    return signin_test::run({"/bin/sh", "-c", std::string("\"$0\" ") + args + redirect, ORVEK_LUMASET});
}

using Utilities = SigninFixture;

TEST_F(Utilities, StateShowsWhetherARecordIsStored) {
    EXPECT_EQ(run_program("--orvek-signin-state").output, "shared sign-in: signed out\n");
    store();
    // An ordinary address in front of the flag does not keep the flag from being recognised.
    const auto run = run_program("https://app.orvek.ir/x --orvek-signin-state");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "shared sign-in: signed in\n");
}

TEST_F(Utilities, StateCountsAnInvalidRecordAsSignedOut) {
    // Valid JSON without a refresh token. The state must judge the content of the item, not merely
    // that one exists.
    ASSERT_TRUE(shared_signin::store_record(shared_signin::secret_item_ids(), "{\"v\":1,\"user_id\":\"x\"}"));
    const auto run = run_program("--orvek-signin-state");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "shared sign-in: signed out\n");
}

TEST_F(Utilities, BothFlagsRunOnlyTheState) {
    store();
    SigninService service(json::array({answer(200, "{}")}));
    // The state wins in either order. The untouched record, the empty request list and the missing
    // stamp together show that the sign-out did not run at all.
    for (const char* args : {"--orvek-signout --orvek-signin-state", "--orvek-signin-state --orvek-signout"}) {
        const auto run = run_program(args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, "shared sign-in: signed in\n") << args;
    }
    EXPECT_TRUE(stored_refresh() == kStoredRefresh);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(stamp_text());
}

TEST_F(Utilities, SignOutRemovesTheRecordOrReportsNone) {
    store();
    SigninService service(json::array({answer(200, "{}")}));
    // Giving the flag twice signs out once; a second pass would report "no record".
    auto run = run_program("--orvek-signout --orvek-signout");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "shared sign-in: signed out (record removed)\n");
    EXPECT_FALSE(stored_refresh());
    EXPECT_EQ(run_program("--orvek-signin-state").output, "shared sign-in: signed out\n");
    const std::int64_t first = shared_signin::read_signed_out_at(folder());
    EXPECT_GT(first, 0);

    run = run_program("--orvek-signout");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "shared sign-in: signed out (no record)\n");
    // Strictly greater: a sign-out without a record still counts as a new one for whoever watches
    // the stamp.
    EXPECT_GT(shared_signin::read_signed_out_at(folder()), first);
    // Two runs but one request, since the second had no refresh token to end a session with.
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].path, "/api/auth/logout");
}

TEST_F(Utilities, SignOutWithAnUnreachableServiceStillSucceeds) {
    store();  // no service listens on app.orvek.ir here
    EXPECT_EQ(run_program("--orvek-signout").output, "shared sign-in: signed out (record removed)\n");
    EXPECT_FALSE(stored_refresh());
}

TEST_F(Utilities, SignOutWithAHeldLockFailsBusyOnStandardError) {
    store();
    const auto held = shared_signin::acquire_device_lock(folder(), std::chrono::seconds(1));
    ASSERT_TRUE(held);
    // The exact match on standard error also shows that the "[orvek-signin]" line the job logs in
    // other tests does not appear here.
    const auto run = run_program("--orvek-signout", /*stderr_only=*/true);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "shared sign-in: sign-out failed (busy)\n");
    EXPECT_TRUE(stored_refresh() == kStoredRefresh);
    EXPECT_FALSE(stamp_text());
}

using UtilitiesNoSecretService = SigninFixture;

// The state cannot tell a missing vault from a missing record and exits with 0 for both, while
// sign-out has to report that it could not do its work, with status 2.
TEST_F(UtilitiesNoSecretService, StateSaysSignedOutAndSignOutFailsNoVault) {
    auto run = run_program("--orvek-signin-state");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "shared sign-in: signed out\n");
    run = run_program("--orvek-signout", /*stderr_only=*/true);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "shared sign-in: sign-out failed (no-vault)\n");
}

}  // namespace
}  // namespace orvek::signin
