/*
 * Each request opens its own entry and hands the work to it, so nothing is kept between calls.
 */
#include "shared-signin/src/record/record_store.h"

namespace shared_signin {

LoadResult load_record(const SecretItemIds& ids) {
  const auto entry = open_entry(ids);
  if (!entry) return entry.error();
  const auto secret = entry->read_secret();
  if (!secret) return secret.error();
  // A missing item and an invalid record look alike to the caller, but a secret that is not UTF-8
  // has already left as a VaultFailure.
  if (!secret->has_value()) return NoRecord{};
  if (auto record = shared_record_from_json(**secret)) return std::move(*record);
  return NoRecord{};
}

Expected<Success, VaultFailure> store_record(const SecretItemIds& ids, std::string_view secret) {
  const auto entry = open_entry(ids);
  if (!entry) return unexpected(entry.error());
  return entry->write_secret(secret);
}

Expected<Success, VaultFailure> delete_record(const SecretItemIds& ids) {
  const auto entry = open_entry(ids);
  if (!entry) return unexpected(entry.error());
  return entry->delete_item();
}

}  // namespace shared_signin
