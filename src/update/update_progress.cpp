#include "src/update/update_progress.h"

#include <algorithm>
#include <cmath>

namespace orvek {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return -1;
    const double percent = std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    return static_cast<std::int32_t>(std::min(percent, 100.0));
}

nlohmann::ordered_json to_json(const UpdateProgress& progress) {
    nlohmann::ordered_json json;
    json["received"] = progress.received;
    json["total"] = progress.total;
    json["percent"] = progress.percent;
    return json;
}

}  // namespace orvek
