// The payload of the self-update progress event.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace orvek {

inline constexpr const char* kUpdateProgressEvent = "orvek://update-progress";

struct UpdateProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::int32_t percent = -1;
};

// -1 for an unknown total (0); else received / total in percent, rounded half away from
// zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// {"received":…,"total":…,"percent":…}, keys in this order.
nlohmann::ordered_json to_json(const UpdateProgress& progress);

}  // namespace orvek
