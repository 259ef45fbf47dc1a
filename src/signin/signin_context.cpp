/*
 * Bundles what a sign-in job or utility passes along by reference during one operation.
 */
#include "src/signin/signin_context.h"

namespace orvek::signin {

SigninContext signin_context(std::string folder) {
    auto ids = shared_signin::secret_item_ids();
    return SigninContext{std::move(ids), std::move(folder), kLockTimeout, shared_signin::http_client()};
}

}  // namespace orvek::signin
