// The self-update state: one per application, registered empty by the setup step.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "shared-signin/src/folder/signin_dir.h"

namespace orvek {

struct PendingDownload {
    std::string folder;  // the private update folder, resolved by begin
    std::string name;    // the cleaned file name
    std::uint64_t total = 0;     // announced size; 0 when unknown
    std::uint64_t received = 0;  // decoded bytes appended so far
    std::optional<std::string> signature;  // base64, as the page gave it

    std::string path() const { return shared_signin::join_path(folder, name); }
};

// Replaced by every begin, never emptied again.
struct UpdateSlot {
    std::mutex mutex;
    std::optional<PendingDownload> pending;
};

}  // namespace orvek
