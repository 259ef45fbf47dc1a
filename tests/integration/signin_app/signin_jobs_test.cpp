// The sign-in jobs and the start-up hand-off against gnome-keyring and the local
// sign-in service.

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <thread>

#include "shared-signin/src/folder/clock.h"
#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "signin_app_fixture.h"
#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_jobs.h"
#include "src/signin/startup_handoff.h"

namespace orvek::signin {
namespace {

using nlohmann::json;
using signin_test::SigninService;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const std::string kStart = "https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15";
// Path and query of kStart, percent-encoded into the single value of `next`:
// "/app/lumaset?standalone=1&sv=..." becomes "%2Fapp%2Flumaset%3Fstandalone%3D1%26sv%3D...". The
// inner "&" has to be "%26", or `sv` would read as a parameter of the hand-off address itself.
const std::string kHandoff = "https://app.orvek.ir/api/sso/session?ticket=" + kTicket +
                             "&next=%2Fapp%2Flumaset%3Fstandalone%3D1%26sv%3D1.0.0.15";

// Folds both outcomes into one string, so a mismatch prints the code. "ok" says nothing about the
// bool inside a successful result; tests that care check `*result` as well.
std::string code_of(const JobResult& result) { return result ? "ok" : std::string(error_text(result.error())); }

// A service answer that keeps its caller waiting, with the lock held.
json slowly(json answer) {
    // Tied to the sleeps in lock_age_during_the_second_call: with two seconds per answer, the
    // first call spans about 0 to 2 s and the second about 2 to 4 s, so its looks at 1 s and 3 s
    // fall in the middle of each.
    answer["head_delay"] = 2;
    return answer;
}

// Runs `work` (two slow service calls under the lock) on its own thread; while its first
// call waits, ages the lock file past the stale age, and during the second call says how
// old the lock file is, in seconds; nullopt when there is none.
std::optional<double> lock_age_during_the_second_call(const std::string& lock_path, const std::function<void()>& work) {
    std::thread worker(work);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Access and modification time both go back 25 seconds. A job that left the file alone would
    // show an age of about 28 at the end; one that renews it between its calls shows about 2.
    const timespec long_ago[2] = {{::time(nullptr) - 25, 0}, {::time(nullptr) - 25, 0}};
    ::utimensat(AT_FDCWD, lock_path.c_str(), long_ago, 0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    struct stat info {};
    // The file has to be examined before the join, because the job removes it when it finishes.
    const bool exists = ::stat(lock_path.c_str(), &info) == 0;
    // Joined before either return: destroying a joinable std::thread ends the process, and the
    // callers read what `work` wrote as soon as this function returns.
    worker.join();
    if (!exists) return std::nullopt;
    // The clock is read after the join, so the age also counts the rest of the second call,
    // roughly one second more than at the moment of the stat.
    return static_cast<double>(::time(nullptr) - info.st_mtim.tv_sec);
}

// --- Mint and adopt ---

using MintJob = SigninFixture;

// The answers are scripted in the order of the job's two requests: the access token buys a ticket,
// then the ticket is exchanged for a session whose refresh token ends up in the stored record.
TEST_F(MintJob, BuysATicketExchangesItAndStoresTheSessionRecord) {
    SigninService service(json::array({ticket_answer(), session_answer()}));
    CaptureStderr();
    const JobResult result = signin_mint_job(folder(), " " + kAccess + " ");
    const std::string log = GetCapturedStderr();
    ASSERT_TRUE(result) << code_of(result);
    EXPECT_TRUE(*result);
    EXPECT_EQ(log, "[orvek-signin] mint: shared record written\n");

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/sso/ticket");
    // Of the two spaces after "Bearer" one belongs to the scheme and one to the argument: the
    // token is sent as given, not trimmed. Comparing inside EXPECT_TRUE also keeps the token out
    // of the failure message, where EXPECT_EQ would print it.
    EXPECT_TRUE(requests[0].header("Authorization") == "Bearer  " + kAccess + " ");  // spaces kept
    EXPECT_EQ(requests[1].path, "/api/sso/client-session");
    EXPECT_TRUE(json::parse(requests[1].body) == json({{"ticket", kTicket}}));
    EXPECT_TRUE(stored_refresh() == kNewRefresh);
    EXPECT_FALSE(lock_file_exists());
}

// Both 401 and 403 become "refused", a 500 becomes "unavailable", and a 200 with an unusable body
// becomes "bad-reply". In the last case the service answers properly but the record does not
// accept the user id, which is reported as "no-vault".
TEST_F(MintJob, FailuresGiveTheirCodeAndStoreNothing) {
    struct Case {
        const char* name;
        json script;
        const char* code;
        // Tells at which step the job stopped: 1 means that the ticket call failed and no exchange
        // was tried, 2 that the exchange or the storing failed.
        std::size_t requests;
    };
    const Case cases[] = {
        {"ticket refused", json::array({answer(401)}), "refused", 1},
        {"ticket forbidden", json::array({answer(403)}), "refused", 1},
        {"ticket server error", json::array({answer(500)}), "unavailable", 1},
        {"ticket not JSON", json::array({answer(200, "<html>")}), "bad-reply", 1},
        {"ticket too short", json::array({ok({{"ticket", "short"}})}), "bad-reply", 1},
        {"session refused", json::array({ticket_answer(), answer(401)}), "refused", 2},
        {"session without user", json::array({ticket_answer(), ok({{"token", "t"}, {"refreshToken", kNewRefresh}})}),
         "bad-reply", 2},
        {"user id the record refuses", json::array({ticket_answer(), session_answer("user 7!")}), "no-vault", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case, so the request count starts at zero and no unused answer is
        // left over for the next case.
        SigninService service(c.script);
        CaptureStderr();
        const JobResult result = signin_mint_job(folder(), kAccess);
        EXPECT_EQ(GetCapturedStderr(), std::string("[orvek-signin] mint: ") + c.code + "\n");
        EXPECT_EQ(code_of(result), c.code);
        EXPECT_EQ(service.requests().size(), c.requests);
        EXPECT_FALSE(stored_refresh());
        EXPECT_FALSE(lock_file_exists());
    }
}

// The test holds the lock itself. A job that went for the lock first would wait and answer "busy";
// "bad-token" in under a second shows that the token is checked earlier. U+3000, the ideographic
// space, counts as blank too, so the check is not limited to ASCII.
TEST_F(MintJob, ABlankTokenIsRefusedBeforeTheLockAndTheNetwork) {
    SigninService service(json::array({ticket_answer(), session_answer()}));
    const auto held = shared_signin::acquire_device_lock(folder(), std::chrono::seconds(1));
    ASSERT_TRUE(held);
    const auto start = std::chrono::steady_clock::now();
    CaptureStderr();
    EXPECT_EQ(code_of(signin_mint_job(folder(), " \t\u3000\n")), "bad-token");
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] mint: bad-token\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(MintJob, AHeldLockGivesBusyAfterThreeSecondsWithoutARequest) {
    SigninService service(json::array({ticket_answer(), session_answer()}));
    const auto held = shared_signin::acquire_device_lock(folder(), std::chrono::seconds(1));
    ASSERT_TRUE(held);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(code_of(signin_mint_job(folder(), kAccess)), "busy");
    // The wait is three seconds; the bound is 100 ms lower to leave room for timing differences.
    // There is no upper bound, so a slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(MintJob, KeepsItsLockFreshBetweenItsCalls) {
    SigninService service(json::array({slowly(ticket_answer()), slowly(session_answer())}));
    // Starts as an error, so the final check passes only if the worker really assigned a
    // successful result.
    JobResult result = shared_signin::unexpected(SigninErrorCode::busy);
    const auto age = lock_age_during_the_second_call(folder() + "/device.lock", [&] {
        // The capture redirects the standard error of the whole process and only one can be active
        // at a time, so it is opened and closed around the job on the worker and not also on the
        // test's thread.
        CaptureStderr();
        result = signin_mint_job(folder(), kAccess);
        GetCapturedStderr();
    });
    ASSERT_TRUE(age);
    // Ten lies well between the two possible outcomes: about 2 when the lock file was renewed
    // after being aged, about 28 when it was not.
    EXPECT_LT(*age, 10);
    EXPECT_TRUE(result) << code_of(result);
    EXPECT_FALSE(lock_file_exists());
}

using AdoptJob = SigninFixture;

// Adopting starts from a ticket that already exists, so the ticket request is skipped and the
// exchange is the sole call. The added trailing space has to arrive in the request body unchanged.
TEST_F(AdoptJob, ExchangesThePagesTicketAsGiven) {
    SigninService service(json::array({session_answer()}));
    CaptureStderr();
    const JobResult result = signin_adopt_job(folder(), kTicket + " ");
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] adopt: shared record written\n");
    ASSERT_TRUE(result) << code_of(result);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/sso/client-session");
    EXPECT_TRUE(json::parse(requests[0].body) == json({{"ticket", kTicket + " "}}));
    EXPECT_TRUE(stored_refresh() == kNewRefresh);
}

TEST_F(AdoptJob, ABlankTicketOrAFailedExchangeStoresNothing) {
    // One answer is enough for two jobs: the blank ticket is turned down without a request, which
    // leaves the 502 for the second job.
    SigninService service(json::array({answer(502)}));
    CaptureStderr();
    EXPECT_EQ(code_of(signin_adopt_job(folder(), "  ")), "bad-ticket");
    EXPECT_EQ(code_of(signin_adopt_job(folder(), kTicket)), "unavailable");
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] adopt: bad-ticket\n[orvek-signin] adopt: unavailable\n");
    EXPECT_EQ(service.requests().size(), 1u);
    EXPECT_FALSE(stored_refresh());
}

// --- Forget ---

using ForgetJob = SigninFixture;

TEST_F(ForgetJob, EndsTheSessionDeletesTheRecordAndStampsTheSignOut) {
    store();
    SigninService service(json::array({answer(200, "{}")}));
    // Lower bound for the stamp. Together with the clock read after the job it brackets the moment
    // of the sign-out, in milliseconds.
    const std::int64_t before = shared_signin::now_millis();
    CaptureStderr();
    const JobResult result = signin_forget_job(folder(), OwnStamp::news);
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] forget: record removed\n");
    ASSERT_TRUE(result) << code_of(result);
    // For forget the value tells whether there was a record to remove; without one the job still
    // succeeds, but with false.
    EXPECT_TRUE(*result);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/auth/logout");
    EXPECT_TRUE(json::parse(requests[0].body) == json({{"refreshToken", kStoredRefresh}, {"everywhere", true}}));
    EXPECT_FALSE(stored_refresh());
    const auto stamp = stamp_text();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->back(), '\n');
    EXPECT_GE(shared_signin::parse_stamp(*stamp), before);
    EXPECT_LE(shared_signin::parse_stamp(*stamp), shared_signin::now_millis());
    EXPECT_FALSE(lock_file_exists());
}

TEST_F(ForgetJob, WithoutARecordItSendsNothingAndStillAdvancesTheStamp) {
    SigninService service(json::array({answer(200, "{}")}));
    struct Case {
        // Null stands for the stamp `ahead`, whose text is known only at run time.
        const char* previous;
        bool ahead;  // the new stamp is the previous one plus 1
    };
    // One hour in the future, in milliseconds: far enough that the clock cannot catch up while the
    // loop runs.
    const std::int64_t ahead = shared_signin::now_millis() + 3'600'000;
    // The new stamp is the current time unless the previous one is not below it; then it is the
    // previous plus 1. Empty, unreadable and small stamps such as "12" therefore give the current
    // time, while one an hour ahead gives `ahead + 1`. This keeps stamps growing even when the
    // clock is behind the file.
    const Case cases[] = {{"", false}, {"garbage", false}, {"12", false}, {nullptr, true}};
    for (const auto& c : cases) {
        const std::string previous = c.previous ? c.previous : std::to_string(ahead);
        SCOPED_TRACE(previous);
        write_stamp(previous);
        const std::int64_t before = shared_signin::now_millis();
        CaptureStderr();
        const JobResult result = signin_forget_job(folder(), OwnStamp::news);
        EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] forget: no record\n");
        ASSERT_TRUE(result);
        EXPECT_FALSE(*result);
        const std::int64_t stamp = shared_signin::read_signed_out_at(folder());
        if (c.ahead)
            EXPECT_EQ(stamp, ahead + 1);
        else
            EXPECT_GE(stamp, before);
    }
    EXPECT_TRUE(service.requests().empty());
}

// While the job runs, a check reads the stamp file over and over, as the watcher's thread
// and the focus listener do: forget-here's own sign-out is never news to it (forget-here
// wipes its window itself), plain forget's is, once.
TEST_F(ForgetJob, OnlyForgetHeresOwnStampIsSeenBeforeAnyCheckCanReadIt) {
    struct Case {
        OwnStamp own;
        int acted;
    };
    for (const Case c : {Case{OwnStamp::seen, 0}, Case{OwnStamp::news, 1}}) {
        // The order of two steps inside the job is at stake, and a wrong order would show only
        // when the watcher reads in between. Ten rounds give that more chances to happen.
        for (int round = 1; round <= 10; ++round) {
            SCOPED_TRACE(testing::Message() << (c.own == OwnStamp::seen ? "forget-here" : "forget") << ", round "
                                            << round);
            // Takes over whatever stamp the previous round left, so that only this round's
            // sign-out can count. As each forget raises the stamp by at least 1, rounds within the
            // same millisecond still differ.
            last_seen_signout_stamp = shared_signin::read_signed_out_at(folder());
            std::atomic<bool> done{false};
            std::atomic<int> acted{0};
            const auto check = [&] {
                // raise_last_seen has to compare and raise in one step and report true once per
                // new stamp. For OwnStamp::seen the job must have raised the value before the file
                // shows the stamp, otherwise this counts 1 instead of 0.
                if (raise_last_seen(shared_signin::read_signed_out_at(folder()))) acted.fetch_add(1);
            };
            std::jthread watcher([&] {
                while (!done.load()) check();
            });
            CaptureStderr();
            const JobResult result = signin_forget_job(folder(), c.own);
            static_cast<void>(GetCapturedStderr());
            // Has to come before the assertion, which can leave the function: the jthread's
            // destructor joins, and the loop looks at `done` alone, not at a stop token, so it
            // would run on forever.
            done = true;
            watcher.join();
            ASSERT_TRUE(result) << code_of(result);
            // The watcher may have stopped before it read the new stamp. Without this last look
            // plain forget could end with 0 instead of 1.
            check();  // the watcher's next tick
            EXPECT_EQ(acted.load(), c.acted);
        }
    }
}

// Ending the session at the service is best effort: after a 500 the record is still deleted and
// the stamp still written, so this device is signed out either way.
TEST_F(ForgetJob, AFailedLogoutDoesNotChangeTheResult) {
    store();
    SigninService service(json::array({answer(500)}));
    EXPECT_EQ(code_of(signin_forget_job(folder(), OwnStamp::news)), "ok");
    EXPECT_FALSE(stored_refresh());
    EXPECT_TRUE(stamp_text());
}

TEST_F(ForgetJob, AHeldLockGivesBusyAndChangesNothing) {
    store();
    // A recognisable old stamp, compared byte for byte below, so any rewrite by the busy job would
    // show.
    write_stamp("5\n");
    const auto held = shared_signin::acquire_device_lock(folder(), std::chrono::seconds(1));
    ASSERT_TRUE(held);
    CaptureStderr();
    EXPECT_EQ(code_of(signin_forget_job(folder(), OwnStamp::news)), "busy");
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] forget: busy\n");
    EXPECT_TRUE(stored_refresh() == kStoredRefresh);
    EXPECT_TRUE(stamp_text() == "5\n");
}

// --- Start-up hand-off ---

class Handoff : public SigninFixture {
protected:
    // Runs the hand-off; its one log line lands in `log`.
    std::string run(const std::string& start = kStart) {
        CaptureStderr();
        std::string address = signin_startup_handoff(start);
        // Replaced on each run. One test calls run() from a worker thread, so `log` may be read
        // there only after the join.
        log = GetCapturedStderr();
        return address;
    }
    std::string log;
};

TEST_F(Handoff, RefreshesKeepsTheRotatedTokenAndReturnsTheHandoffAddress) {
    store();
    write_stamp("1234\n");
    // The last seen stamp is shared by the whole process and keeps its value from earlier tests;
    // it is reset so that 1234 can come only from this run.
    last_seen_signout_stamp = 0;
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    EXPECT_TRUE(run() == kHandoff);
    EXPECT_EQ(log, "[orvek-signin] start: shared session \u2192 ticket hand-off\n");
    // The hand-off takes the stamp on disk as already seen, so a sign-out from before the start is
    // not news to later checks.
    EXPECT_EQ(last_seen_signout_stamp.load(), 1234);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/api/auth/refresh");
    EXPECT_TRUE(json::parse(requests[0].body) == json({{"refreshToken", kStoredRefresh}}));
    EXPECT_EQ(requests[1].path, "/api/sso/ticket");
    EXPECT_TRUE(requests[1].header("Authorization") == "Bearer " + kAccess);
    // The refresh answer replaces the refresh token, so the new one has to be stored.
    EXPECT_TRUE(stored_refresh() == kNewRefresh);
    EXPECT_FALSE(lock_file_exists());
}

TEST_F(Handoff, KeepsItsLockFreshBetweenItsCalls) {
    store();
    SigninService service(json::array({slowly(refresh_answer()), slowly(ticket_answer())}));
    std::string address;
    // The first call is the refresh and the second the ticket purchase; the lock has to be renewed
    // between them just as in the mint job.
    const auto age = lock_age_during_the_second_call(folder() + "/device.lock", [&] { address = run(); });
    ASSERT_TRUE(age);
    EXPECT_LT(*age, 10);
    EXPECT_TRUE(address == kHandoff);
    EXPECT_FALSE(lock_file_exists());
}

TEST_F(Handoff, TheNextPathComesFromAGivenStartAddress) {
    store();
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    // Only path, query and fragment go into `next`. The port 8443 does not show up in the result,
    // and "#" becomes "%23" so that the fragment reaches the service instead of staying with the
    // browser.
    const std::string start = "https://app.orvek.ir:8443/app/other?x=1#frag";
    EXPECT_TRUE(run(start) ==
                "https://app.orvek.ir/api/sso/session?ticket=" + kTicket + "&next=%2Fapp%2Fother%3Fx%3D1%23frag");
}

TEST_F(Handoff, FailuresLogTheirWordAndKeepTheStartAddress) {
    struct Case {
        const char* name;
        json script;
        const char* word;
        // The refresh token expected in the record afterwards; nullopt means that the record is
        // gone.
        std::optional<std::string> record_after;
    };
    // Only a refusal by the service, at either call, deletes the record; other failures keep it
    // for a later start. In the last case the refresh had already succeeded, so the rotated token
    // stays although no ticket was obtained. "fifteen-bytes-x" has 15 characters, which is too
    // short both for a rotated token and for a ticket.
    const Case cases[] = {
        {"refresh refused", json::array({answer(401)}), "refused", std::nullopt},
        {"refresh server error", json::array({answer(500)}), "offline", kStoredRefresh},
        {"refresh without refreshToken", json::array({ok({{"token", kAccess}})}), "offline", kStoredRefresh},
        {"rotated token too short", json::array({refresh_answer("fifteen-bytes-x")}), "no-vault", kStoredRefresh},
        {"rotated token with a space", json::array({refresh_answer("rotated refresh 0002")}), "no-vault",
         kStoredRefresh},
        {"ticket forbidden", json::array({refresh_answer(), answer(403)}), "refused", std::nullopt},
        {"ticket too short", json::array({refresh_answer(), ok({{"ticket", "fifteen-bytes-x"}})}), "offline",
         kNewRefresh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored anew for each case, because earlier ones delete the record or replace its token.
        store();
        SigninService service(c.script);
        EXPECT_EQ(run(), kStart);
        EXPECT_EQ(log, std::string("[orvek-signin] start: own sign-in (") + c.word + ")\n");
        EXPECT_TRUE(stored_refresh() == c.record_after);
        EXPECT_FALSE(lock_file_exists());
    }
}

TEST_F(Handoff, WithoutARecordNothingIsSent) {
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    EXPECT_EQ(run(), kStart);
    EXPECT_EQ(log, "[orvek-signin] start: own sign-in (no-record)\n");
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(lock_file_exists());
}

// The stamp is taken over before the lock is tried, so even a start that ends as "busy" knows
// about the sign-out on disk. A stamp without a final newline is read as well.
TEST_F(Handoff, AHeldLockGivesBusyButTheStampIsTakenOver) {
    store();
    write_stamp("777");
    last_seen_signout_stamp = 0;
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    const auto held = shared_signin::acquire_device_lock(folder(), std::chrono::seconds(1));
    ASSERT_TRUE(held);
    EXPECT_EQ(run(), kStart);
    EXPECT_EQ(log, "[orvek-signin] start: own sign-in (busy)\n");
    EXPECT_EQ(last_seen_signout_stamp.load(), 777);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(Handoff, SwitchedOffItDoesNothing) {
    store();
    write_stamp("777");
    last_seen_signout_stamp = 0;
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    ::setenv("ORVEK_SHARED_SIGNIN", " 0\n", 1);
    // The switch is read with surrounding whitespace ignored: " 0\n" turns the hand-off off. It
    // then returns before it touches the stamp, the record or the network, so the last seen stamp
    // stays 0.
    EXPECT_EQ(run(), kStart);
    ::unsetenv("ORVEK_SHARED_SIGNIN");
    EXPECT_EQ(log, "[orvek-signin] start: off\n");
    EXPECT_EQ(last_seen_signout_stamp.load(), 0);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_TRUE(stored_refresh() == kStoredRefresh);
}

// --- No Secret Service on the bus ---

class NoSecretService : public SigninFixture {
protected:
    // Replaces SigninFixture::SetUp without calling it, so none of that preparation runs and the
    // folder and the switch have to be set here.
    void SetUp() override {
        ::setenv("ORVEK_SIGNIN_DIR", folder().c_str(), 1);
        ::unsetenv("ORVEK_SHARED_SIGNIN");
    }
};

TEST_F(NoSecretService, TheHandoffSaysNoVaultAndSendsNothing) {
    SigninService service(json::array({refresh_answer(), ticket_answer()}));
    CaptureStderr();
    EXPECT_EQ(signin_startup_handoff(kStart), kStart);
    EXPECT_EQ(GetCapturedStderr(), "[orvek-signin] start: own sign-in (no-vault)\n");
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(lock_file_exists());
}

// Unlike a missing record, which still advances the stamp, an unreachable vault stops the job
// before it sends or writes anything.
TEST_F(NoSecretService, ForgetSaysNoVaultAndLeavesTheStamp) {
    write_stamp("42\n");
    SigninService service(json::array({answer(200, "{}")}));
    EXPECT_EQ(code_of(signin_forget_job(folder(), OwnStamp::news)), "no-vault");
    EXPECT_TRUE(stamp_text() == "42\n");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(NoSecretService, MintCannotStoreTheRecord) {
    SigninService service(json::array({ticket_answer(), session_answer()}));
    EXPECT_EQ(code_of(signin_mint_job(folder(), kAccess)), "no-vault");
    // The lock has to be released on this path too, where the failure comes from the storing and
    // not from the service.
    EXPECT_FALSE(lock_file_exists());
}

}  // namespace
}  // namespace orvek::signin
