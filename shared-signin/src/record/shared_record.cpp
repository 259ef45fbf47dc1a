/*
 * Builds, writes and parses the shared record. The same user id and token checks guard both ways
 * of making a record here, from fresh values and from stored text. The writer relies on them to
 * put strings into JSON without escaping, so widening the allowed characters means changing the
 * writer too.
 */
#include "shared-signin/src/record/shared_record.h"

#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "shared-signin/src/folder/clock.h"
#include "shared-signin/src/text/json_text.h"

namespace shared_signin {
namespace {

// Plain ranges, unlike isalnum, do not depend on the locale.
bool is_ascii_alnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_valid_user_id(std::string_view user_id) {
  if (user_id.empty() || user_id.size() > 64) return false;
  for (const char ch : user_id) {
    const auto c = static_cast<unsigned char>(ch);
    if (!is_ascii_alnum(c) && c != '_' && c != '-') return false;
  }
  return true;
}

bool is_valid_token(std::string_view token) {
  return token.size() >= 16 && token.size() <= 4096 && !has_bad_token_char(token);
}

// A JSON integer (no fraction, no exponent) within [lowest, highest].
std::optional<std::int64_t> json_integer(const nlohmann::json& value, std::int64_t lowest, std::int64_t highest) {
  std::int64_t n = 0;
  // The parser keeps non-negative integers as unsigned, and is_number_integer is true for those as
  // well, so this test comes first. 9223372036854775808 is refused below and does not wrap to a
  // negative number; 1.0 and 1e0 are floating point and fall through to the last branch.
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    n = static_cast<std::int64_t>(u);
  } else if (value.is_number_integer()) {
    n = value.get<std::int64_t>();
  } else {
    return std::nullopt;
  }
  if (n < lowest || n > highest) return std::nullopt;
  return n;
}

}  // namespace

// Empty text has no bad character and gives false; is_valid_token checks the length separately.
bool has_bad_token_char(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool allowed = is_ascii_alnum(c) || c == '+' || c == '-' || c == '.' || c == '/' || c == '=' ||
                         c == '_' || c == '~';
    if (!allowed) return true;
  }
  return false;
}

std::optional<SharedRecord> shared_record_new(std::string_view user_id, std::string_view refresh_token) {
  if (!is_valid_user_id(user_id) || !is_valid_token(refresh_token)) return std::nullopt;
  return SharedRecord(std::string(user_id), std::string(refresh_token), now_millis());
}

std::string shared_record_to_json(const SharedRecord& record) {
  // A valid record holds nothing that JSON escapes, so the strings go in as they are.
  std::string text = R"({"v":)" + std::to_string(record.v());
  text += R"(,"user_id":")" + record.user_id();
  text += R"(","refresh_token":")" + record.refresh_token();
  text += R"(","updated_at":)" + std::to_string(record.updated_at());
  text += '}';
  return text;
}

std::optional<SharedRecord> shared_record_from_json(std::string_view text) {
  using nlohmann::json;
  // The parsed object keeps just one value for a repeated key, so repeats must be noticed during
  // parsing. Depth 1 is the outermost object: {"v":1,"v":1} is refused, while a "v" inside a
  // nested object is not counted.
  std::set<std::string> top_level_keys;
  bool duplicate_key = false;
  const json::parser_callback_t note_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 &&
        !top_level_keys.insert(parsed.get<std::string>()).second) {
      duplicate_key = true;
    }
    // Returning true keeps each value; the callback only watches.
    return true;
  };
  const json doc = parse_json_text(text, note_keys);
  if (doc.is_discarded() || !doc.is_object() || duplicate_key) return std::nullopt;

  const auto v = doc.find("v");
  const auto user_id = doc.find("user_id");
  const auto refresh_token = doc.find("refresh_token");
  if (v == doc.end() || user_id == doc.end() || refresh_token == doc.end()) return std::nullopt;
  if (!user_id->is_string() || !refresh_token->is_string()) return std::nullopt;
  const auto version = json_integer(*v, 0, 255);
  if (!version) return std::nullopt;

  // A record without the stamp is accepted with 0, but a stamp that is present and not an integer,
  // null included, makes the whole record invalid.
  std::int64_t updated_at = 0;
  if (const auto stamp = doc.find("updated_at"); stamp != doc.end()) {
    const auto value = json_integer(*stamp, std::numeric_limits<std::int64_t>::min(),
                                    std::numeric_limits<std::int64_t>::max());
    if (!value) return std::nullopt;
    updated_at = *value;
  }

  const auto& user = user_id->get_ref<const std::string&>();
  const auto& token = refresh_token->get_ref<const std::string&>();
  // Version 2 passes the range check above and is turned away here. Keys other than the four read
  // here are ignored.
  if (*version != 1 || !is_valid_user_id(user) || !is_valid_token(token)) return std::nullopt;
  return SharedRecord(user, token, updated_at);
}

}  // namespace shared_signin
