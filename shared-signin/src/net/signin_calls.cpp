/*
 * Each request here is written as compact JSON, posted through the client and turned into a typed
 * result or a NetError. Three of the calls share one path, from compact() through post_json to
 * read_json, and then pick their string members out of the parsed value. Logout leaves that path
 * after the post, because its answer is not wanted. No state is held between calls.
 */
#include "shared-signin/src/net/signin_calls.h"

#include <optional>

#include "shared-signin/src/text/json_text.h"

namespace shared_signin {
namespace {

using nlohmann::json;

// Whether a header value can carry the text: no control character but tab, and no DEL.
bool fits_in_header(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and
    // count as a control character.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

// Compact JSON; object members come out in the byte order of their keys. nullopt when a
// string is not UTF-8 and so cannot be written.
std::optional<std::string> compact(const json& body) {
  // dump() throws on invalid UTF-8, so a malformed token or ticket ends here and not as an
  // exception in the caller.
  try {
    return body.dump();
  } catch (const json::exception&) {
    return std::nullopt;
  }
}

// Sends the body and reads the answer as JSON.
Expected<json, NetError> call(HttpClient& client, std::string_view path, const json& body,
                              const std::string* authorization = nullptr) {
  const auto text = compact(body);
  // Nothing has been sent at this point, which NetError counts as network.
  if (!text) return unexpected(NetError::network);
  auto answer = client.post_json(path, *text, authorization);
  if (!answer) return unexpected(NetError::network);
  return read_json(std::move(*answer));
}

// The pointer leads into `object` and is good only while that value lives; null stands for no
// object, no such member or a member that is not a string.
const json* string_member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto member = object.find(name);
  return member != object.end() && member->is_string() ? &*member : nullptr;
}

}  // namespace

Expected<json, NetError> read_json(HttpAnswer&& answer) {
  // Taking the answer into a local drops its transfer when this function returns, not when the
  // caller's object dies.
  HttpAnswer owned = std::move(answer);  // released on every path
  const long status = owned.status();
  // The status is settled before the body is touched, so a refusal never waits for a body.
  if (status == 401 || status == 403) return unexpected(NetError::rejected);
  if (status < 200 || status > 299) return unexpected(NetError::network);
  const auto body = owned.read_body();
  if (!body) return unexpected(NetError::bad_response);
  json value = parse_json_text(*body);
  if (value.is_discarded()) return unexpected(NetError::bad_response);
  return value;
}

Expected<std::string, NetError> mint_ticket(HttpClient& client, std::string_view access_token) {
  // A line break in the token would otherwise end the Authorization header early and begin
  // another.
  if (!fits_in_header(access_token)) return unexpected(NetError::network);
  const std::string authorization = "Bearer " + std::string(access_token);
  auto answer = call(client, "/api/sso/ticket", json{{"panel", "mivo-desktop"}}, &authorization);
  if (!answer) return unexpected(answer.error());
  const json* ticket = string_member(*answer, "ticket");
  // The size counts bytes: a ticket of 15 is a bad response, one of 16 passes.
  if (ticket == nullptr || ticket->get_ref<const std::string&>().size() < 16) {
    return unexpected(NetError::bad_response);
  }
  return ticket->get<std::string>();
}

Expected<ClientSession, NetError> client_session(HttpClient& client, std::string_view ticket) {
  auto answer = call(client, "/api/sso/client-session", json{{"ticket", ticket}});
  if (!answer) return unexpected(answer.error());
  const json* user_id = nullptr;
  if (answer->is_object()) {
    if (const auto user = answer->find("user"); user != answer->end()) user_id = string_member(*user, "id");
  }
  // A missing user, a user that is not an object and an id that is not a string all leave the
  // pointer null.
  if (user_id == nullptr || user_id->get_ref<const std::string&>().empty()) return unexpected(NetError::bad_response);
  const json* token = string_member(*answer, "token");
  const json* refresh_token = string_member(*answer, "refreshToken");
  if (token == nullptr || refresh_token == nullptr) return unexpected(NetError::bad_response);
  return ClientSession{user_id->get<std::string>(), token->get<std::string>(), refresh_token->get<std::string>()};
}

Expected<RefreshedSession, NetError> refresh_session(HttpClient& client, std::string_view refresh_token) {
  auto answer = call(client, "/api/auth/refresh", json{{"refreshToken", refresh_token}});
  if (!answer) return unexpected(answer.error());
  const json* token = string_member(*answer, "token");
  const json* new_refresh_token = string_member(*answer, "refreshToken");
  // Both tokens must be there; one alone is not handed on as half a session.
  if (token == nullptr || new_refresh_token == nullptr) return unexpected(NetError::bad_response);
  return RefreshedSession{token->get<std::string>(), new_refresh_token->get<std::string>()};
}

void send_logout(HttpClient& client, std::string_view refresh_token) {
  const auto text = compact(json{{"everywhere", true}, {"refreshToken", refresh_token}});
  if (!text) return;
  // Waiting for the head is all; the answer is dropped unread, whatever it says.
  [[maybe_unused]] const auto answer = client.post_json("/api/auth/logout", *text, nullptr);
}

}  // namespace shared_signin
