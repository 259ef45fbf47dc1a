// Serves the embedded assets, decompressed, on the application's own scheme.
#pragma once

#include <memory>

namespace webshell::detail {

struct Core;

void register_asset_scheme(const std::shared_ptr<Core>& core);

}  // namespace webshell::detail
