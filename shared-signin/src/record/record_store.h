#pragma once

// The shared record in the freedesktop Secret Service. The store keeps no lock of its own:
// callers that change the record hold the device lock around read, change and write.

#include <string_view>
#include <variant>

#include "shared-signin/src/base/expected.h"
#include "shared-signin/src/record/secret_entry.h"
#include "shared-signin/src/record/secret_item_ids.h"
#include "shared-signin/src/record/shared_record.h"

namespace shared_signin {

// No item, or an item whose text is not a valid record.
struct NoRecord {};

using LoadResult = std::variant<SharedRecord, NoRecord, VaultFailure>;

// Blocks on the session bus, and possibly on the desktop's unlock prompt.
LoadResult load_record(const SecretItemIds& ids);

// Stores `secret` (the output of shared_record_to_json) as the item's secret.
Expected<Success, VaultFailure> store_record(const SecretItemIds& ids, std::string_view secret);

// Deletes the item; a missing item counts as success.
Expected<Success, VaultFailure> delete_record(const SecretItemIds& ids);

}  // namespace shared_signin
