#pragma once

// The four calls of the sign-in service. None retries, caches or logs; tokens and tickets
// are sent exactly as given and never shown anywhere.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/net/http_client.h"

namespace shared_signin {

enum class NetError {
  rejected,      // the service answered 401 or 403
  network,       // not sent, no answer head in time, or a status other than 2xx, 401, 403
  bad_response,  // a 2xx answer whose body did not arrive in time, is not JSON or lacks a member
};

struct ClientSession {
  std::string user_id;  // not empty
  std::string token;    // the access token
  std::string refresh_token;
};

struct RefreshedSession {
  std::string token;          // the new access token
  std::string refresh_token;  // the rotated refresh token, which the caller keeps
};

// Buys a one-time hand-off ticket (at least 16 bytes) with the page's access token.
Expected<std::string, NetError> mint_ticket(HttpClient& client, std::string_view access_token);

// Exchanges a hand-off ticket for a client session.
Expected<ClientSession, NetError> client_session(HttpClient& client, std::string_view ticket);

// Buys a new access token and a new refresh token with a refresh token.
Expected<RefreshedSession, NetError> refresh_session(HttpClient& client, std::string_view refresh_token);

// Ends the refresh token's session everywhere; the outcome is never reported.
void send_logout(HttpClient& client, std::string_view refresh_token);

// Reads an answer: 401/403 rejected, other non-2xx network (the body is not read),
// else the whole body as one JSON value, or bad response.
Expected<nlohmann::json, NetError> read_json(HttpAnswer&& answer);

}  // namespace shared_signin
