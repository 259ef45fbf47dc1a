// The start-up hand-off: a stored shared record becomes a signed-in first page.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "shared-signin/src/net/signin_calls.h"

namespace orvek::signin {

// Why the hand-off did not happen.
enum class SigninOutcome { no_record, refused, offline, busy, no_vault };

// "no-record", "refused", "offline", "busy", "no-vault".
std::string_view outcome_word(SigninOutcome outcome);

// rejected: "refused"; every other service failure: "offline".
SigninOutcome outcome_for(shared_signin::NetError error);

// Before the main window exists: takes over the sign-out stamp, then refreshes the
// shared session and returns the hand-off address; on any failure (and when shared
// sign-in is off) a copy of `start_address`. Writes one log line.
std::string signin_startup_handoff(const std::string& start_address);

// The hand-off on a thread of its own, so that the window set-up need not queue behind
// the Secret Service and the network.
class PendingHandoff {
public:
    explicit PendingHandoff(std::string start_address) : start_address_(std::move(start_address)) {}
    PendingHandoff(const PendingHandoff&) = delete;
    PendingHandoff& operator=(const PendingHandoff&) = delete;
    ~PendingHandoff();  // waits for a started hand-off's thread to end

    // Starts the hand-off's thread; at most once. A thread that cannot be started ends
    // the process.
    void start();
    // Whether take() returns at once: the address is there, or the hand-off never started.
    bool ready() const { return !thread_.joinable() || done_.load(std::memory_order_acquire); }
    // The address to load: waits for a started hand-off's thread to end, runs one that
    // never started. Once.
    std::string take();

private:
    const std::string start_address_;
    std::string address_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace orvek::signin
