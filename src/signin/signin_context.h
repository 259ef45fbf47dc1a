// What one sign-in operation needs; built fresh for each use.
#pragma once

#include <chrono>
#include <string>

#include "shared-signin/src/net/http_client.h"
#include "shared-signin/src/record/secret_item_ids.h"

namespace orvek::signin {

inline constexpr std::chrono::nanoseconds kLockTimeout = std::chrono::seconds(3);

struct SigninContext {
    shared_signin::SecretItemIds ids;
    std::string folder;
    std::chrono::nanoseconds lock_timeout;
    shared_signin::HttpClient client;
};

// The shared record's item ids, `folder`, the 3 s lock time-out and a new client.
SigninContext signin_context(std::string folder);

}  // namespace orvek::signin
