/*
 * Runs the blocking work behind the sign-in commands and turns each outcome into a flag or a
 * failure code. Minting first buys a ticket and then follows the same path as adopting one:
 * store_session_of exchanges the ticket and stores the record. Both hold one device lock over the
 * whole sequence, while forgetting leaves the locking to forget_everywhere.
 */
#include "src/signin/signin_jobs.h"

#include <optional>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/record/record_store.h"
#include "shared-signin/src/record/shared_record.h"
#include "shared-signin/src/text/utf8.h"
#include "src/signin/forget_everywhere.h"
#include "src/signin/signin_context.h"
#include "src/signin/signin_log.h"

namespace orvek::signin {
namespace {

using shared_signin::unexpected;

// The ticket's session becomes the shared record; the caller holds `lock`, which is kept
// fresh before each call that can take long, so that no other program judges it stale.
JobResult store_session_of(SigninContext& context, shared_signin::DeviceLock& lock, std::string_view ticket) {
    shared_signin::device_lock_touch(lock);
    const auto session = shared_signin::client_session(context.client, ticket);
    // Nothing has been stored by this point, so a refused or unreachable exchange ends the job
    // before store_record.
    if (!session) return unexpected(error_code_for(session.error()));
    const auto record = shared_signin::shared_record_new(session->user_id, session->refresh_token);
    // Shares its code with a failed store below, so the page sees "no-vault" for both.
    if (!record) return unexpected(SigninErrorCode::no_vault);
    shared_signin::device_lock_touch(lock);
    if (!shared_signin::store_record(context.ids, shared_signin::shared_record_to_json(*record)))
        return unexpected(SigninErrorCode::no_vault);
    return true;
}

bool blank(std::string_view text) { return shared_signin::trim_unicode_space(text).empty(); }

void log_result(std::string_view job, const JobResult& result, std::string_view success) {
    std::string line(job);
    line += ": ";
    // Tests for success, not for the flag inside: a successful false would log `success` as well,
    // which is why signin_forget_job picks its own texts.
    line += result ? success : error_text(result.error());
    signin_log(line);
}

}  // namespace

JobResult signin_mint_job(std::string folder, std::string access) {
    SigninContext context = signin_context(std::move(folder));
    // The lambda gives the early returns a single exit, so each outcome passes the one log call
    // below.
    const JobResult result = [&]() -> JobResult {
        // Checked before the lock, so a blank token fails at once instead of waiting up to 3 s for
        // another program.
        if (blank(access)) return unexpected(SigninErrorCode::bad_token);
        // Held until this scope ends, so released before the log line.
        auto lock = shared_signin::acquire_device_lock(context.folder, context.lock_timeout);
        if (!lock) return unexpected(SigninErrorCode::busy);
        shared_signin::device_lock_touch(*lock);
        const auto ticket = shared_signin::mint_ticket(context.client, access);  // as given, spaces included
        if (!ticket) return unexpected(error_code_for(ticket.error()));
        // Still under the same lock, so no other holder can come between buying the ticket and
        // storing its session.
        return store_session_of(context, *lock, *ticket);
    }();
    log_result("mint", result, "shared record written");
    return result;
}

JobResult signin_adopt_job(std::string folder, std::string ticket) {
    SigninContext context = signin_context(std::move(folder));
    const JobResult result = [&]() -> JobResult {
        if (blank(ticket)) return unexpected(SigninErrorCode::bad_ticket);
        auto lock = shared_signin::acquire_device_lock(context.folder, context.lock_timeout);
        if (!lock) return unexpected(SigninErrorCode::busy);
        return store_session_of(context, *lock, ticket);
    }();
    log_result("adopt", result, "shared record written");
    return result;
}

JobResult signin_forget_job(std::string folder, OwnStamp own) {
    std::optional<SigninContext> context = signin_context(std::move(folder));
    const JobResult result = forget_everywhere(*context, own);
    // Destroys the context, HTTP client included, before the log line; the optional exists to
    // allow this.
    context.reset();
    if (result)
        signin_log(*result ? "forget: record removed" : "forget: no record");
    else
        log_result("forget", result, "");
    return result;
}

}  // namespace orvek::signin
