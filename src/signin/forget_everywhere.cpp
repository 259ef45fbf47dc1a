#include "src/signin/forget_everywhere.h"

#include <variant>

#include "shared-signin/src/folder/device_lock.h"
#include "shared-signin/src/net/signin_calls.h"
#include "shared-signin/src/record/record_store.h"
#include "src/signin/signout_stamp_writer.h"

namespace orvek::signin {

using shared_signin::unexpected;

JobResult forget_everywhere(SigninContext& context, OwnStamp own) {
    auto lock = shared_signin::acquire_device_lock(context.folder, context.lock_timeout);
    if (!lock) return unexpected(SigninErrorCode::busy);
    // Before each call that can take long, so that no other program judges the lock stale.
    const auto keep_fresh = [&lock] { shared_signin::device_lock_touch(*lock); };

    keep_fresh();
    const auto loaded = shared_signin::load_record(context.ids);
    if (std::holds_alternative<shared_signin::VaultFailure>(loaded)) return unexpected(SigninErrorCode::no_vault);
    const auto* record = std::get_if<shared_signin::SharedRecord>(&loaded);

    if (record != nullptr) {
        keep_fresh();
        shared_signin::send_logout(context.client, record->refresh_token());
    }

    // Also without a record: an unreadable item goes too.
    keep_fresh();
    if (!shared_signin::delete_record(context.ids)) return unexpected(SigninErrorCode::no_vault);

    write_signout_stamp(context.folder, own);
    shared_signin::device_lock_release(*lock);
    return record != nullptr;
}

}  // namespace orvek::signin
