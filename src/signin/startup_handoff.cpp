#include "src/signin/startup_handoff.h"

#include <glib.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <variant>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/folder/signin_dir.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "shared-signin/src/record/record_store.h"
#include "shared-signin/src/record/shared_record.h"
#include "shared-signin/src/url/handoff_url.h"
#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_context.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"

namespace orvek::signin {
namespace {

using shared_signin::unexpected;
using Handoff = shared_signin::Expected<std::string, SigninOutcome>;

// The service refused the session: the record is useless to every program.
void delete_ignoring_failure(const shared_signin::SecretItemIds& ids) {
    [[maybe_unused]] const auto deleted = shared_signin::delete_record(ids);
}

// Everything under the device lock; the lock is gone when this returns.
Handoff hand_off(SigninContext& context, const std::string& start_address) {
    auto lock = shared_signin::acquire_device_lock(context.folder, context.lock_timeout);
    if (!lock) return unexpected(SigninOutcome::busy);
    // Before each call that can take long, so that no other program judges the lock stale.
    const auto keep_fresh = [&lock] { shared_signin::device_lock_touch(*lock); };

    keep_fresh();
    const auto loaded = shared_signin::load_record(context.ids);
    if (std::holds_alternative<shared_signin::VaultFailure>(loaded)) return unexpected(SigninOutcome::no_vault);
    const auto* record = std::get_if<shared_signin::SharedRecord>(&loaded);
    if (record == nullptr) return unexpected(SigninOutcome::no_record);

    keep_fresh();
    const auto refreshed = shared_signin::refresh_session(context.client, record->refresh_token());
    if (!refreshed) {
        if (refreshed.error() == shared_signin::NetError::rejected) {
            keep_fresh();
            delete_ignoring_failure(context.ids);
        }
        return unexpected(outcome_for(refreshed.error()));
    }

    const auto rotated = shared_signin::shared_record_new(record->user_id(), refreshed->refresh_token);
    if (!rotated) return unexpected(SigninOutcome::no_vault);
    keep_fresh();
    if (!shared_signin::store_record(context.ids, shared_signin::shared_record_to_json(*rotated)))
        return unexpected(SigninOutcome::no_vault);

    keep_fresh();
    const auto ticket = shared_signin::mint_ticket(context.client, refreshed->token);
    if (!ticket) {
        if (ticket.error() == shared_signin::NetError::rejected) {
            keep_fresh();
            delete_ignoring_failure(context.ids);
        }
        return unexpected(outcome_for(ticket.error()));
    }

    std::string address = shared_signin::session_url(*ticket, shared_signin::normalize_next(start_address));
    shared_signin::device_lock_release(*lock);
    return address;
}

}  // namespace

std::string_view outcome_word(SigninOutcome outcome) {
    switch (outcome) {
        case SigninOutcome::no_record: return "no-record";
        case SigninOutcome::refused: return "refused";
        case SigninOutcome::offline: return "offline";
        case SigninOutcome::busy: return "busy";
        case SigninOutcome::no_vault: return "no-vault";
    }
    return "offline";
}

SigninOutcome outcome_for(shared_signin::NetError error) {
    return error == shared_signin::NetError::rejected ? SigninOutcome::refused : SigninOutcome::offline;
}

std::string signin_startup_handoff(const std::string& start_address) {
    if (!shared_signin_enabled()) {
        signin_log("start: off");
        return start_address;
    }
    std::string folder = shared_signin::signin_dir();
    SigninContext context = signin_context(std::move(folder));

    // Before the lock, so that even a failed hand-off ignores sign-outs older than this start.
    // A take-over, whatever the file holds, even below 0: no check runs before the main
    // window exists, which waits for this, so a plain store cannot undo a raise.
    last_seen_signout_stamp.store(shared_signin::read_signed_out_at(context.folder), std::memory_order_relaxed);

    auto handoff = hand_off(context, start_address);
    if (handoff) {
        signin_log("start: shared session \u2192 ticket hand-off");
        return std::move(handoff).value();
    }
    signin_log("start: own sign-in (" + std::string(outcome_word(handoff.error())) + ")");
    return start_address;
}

void PendingHandoff::start() {
    try {
        thread_ = std::thread([this] {
            address_ = signin_startup_handoff(start_address_);
            done_.store(true, std::memory_order_release);
            g_main_context_wakeup(nullptr);  // a main loop waiting for the address goes on now
            // The TLS, JSON and D-Bus buffers of the hand-off were this thread's alone: hand
            // their pages back rather than keep them in an arena that nothing uses now.
            malloc_trim(0);
        });
    } catch (const std::system_error&) {
        std::fputs("unable to start the sign-in hand-off thread\n", stderr);
        std::abort();
    }
}

PendingHandoff::~PendingHandoff() {
    if (thread_.joinable()) thread_.join();
}

std::string PendingHandoff::take() {
    if (!thread_.joinable()) return signin_startup_handoff(start_address_);
    // Joined even once the address is there: the thread may still be trimming, and the
    // window's creation that follows is free to write the environment.
    thread_.join();
    return std::move(address_);
}

}  // namespace orvek::signin
