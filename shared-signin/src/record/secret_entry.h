#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/record/secret_item_ids.h"

namespace shared_signin {

// A failure of the Secret Service or of the session bus, with the client's description
// (for diagnostics only).
struct VaultFailure {
  std::string text;
};

// The handle of the shared record's Secret Service item (service, username, target
// "default"). Holding one talks to nobody; each operation opens its own session.
class SecretEntry {
 public:
  // The item's secret as UTF-8 text, or nullopt when no item matches.
  Expected<std::optional<std::string>, VaultFailure> read_secret() const;
  // Replaces the matching item's secret, or creates the item in the default collection.
  Expected<Success, VaultFailure> write_secret(std::string_view secret) const;
  // Deletes the matching item; no matching item counts as success.
  Expected<Success, VaultFailure> delete_item() const;

 private:
  explicit SecretEntry(const SecretItemIds& ids) : service_(ids.service), user_(ids.user) {}
  friend Expected<SecretEntry, VaultFailure> open_entry(const SecretItemIds& ids);

  std::string service_;
  std::string user_;
};

Expected<SecretEntry, VaultFailure> open_entry(const SecretItemIds& ids);

}  // namespace shared_signin
