// Loads one of the web-platform-tests JSON files copied under tests/data/wpt.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace weburl::test {

nlohmann::json load_wpt(const std::string& file_name);

}  // namespace weburl::test
