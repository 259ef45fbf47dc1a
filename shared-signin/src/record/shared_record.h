#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

// The shared sign-in record: the user's id at the sign-in service and the refresh token
// of the shared session. Every instance is valid: only shared_record_new and
// shared_record_from_json make one, and both apply the record's rules.
class SharedRecord {
 public:
  std::uint8_t v() const noexcept { return v_; }
  const std::string& user_id() const noexcept { return user_id_; }
  const std::string& refresh_token() const noexcept { return refresh_token_; }
  std::int64_t updated_at() const noexcept { return updated_at_; }

 private:
  SharedRecord(std::string user_id, std::string refresh_token, std::int64_t updated_at)
      : user_id_(std::move(user_id)), refresh_token_(std::move(refresh_token)), updated_at_(updated_at) {}

  friend std::optional<SharedRecord> shared_record_new(std::string_view, std::string_view);
  friend std::optional<SharedRecord> shared_record_from_json(std::string_view);

  std::uint8_t v_ = 1;
  std::string user_id_;
  std::string refresh_token_;
  std::int64_t updated_at_;
};

// A record stamped with the current time, or nullopt when the user id (1 to 64 bytes of
// letters, digits, "_", "-") or the token (16 to 4096 token bytes) breaks its rule.
// The inputs are not trimmed.
std::optional<SharedRecord> shared_record_new(std::string_view user_id, std::string_view refresh_token);

// Whether some byte is none of the token's characters: ASCII letters, digits and "+-./=_~".
bool has_bad_token_char(std::string_view text);

// The record's compact JSON text: {"v":1,"user_id":"…","refresh_token":"…","updated_at":N}.
std::string shared_record_to_json(const SharedRecord& record);

// Reads a stored record's text (members in any order, white space allowed, unknown members
// skipped, updated_at optional); nullopt when it does not parse or does not validate.
std::optional<SharedRecord> shared_record_from_json(std::string_view text);

}  // namespace shared_signin
