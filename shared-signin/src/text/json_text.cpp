#include "shared-signin/src/text/json_text.h"

namespace shared_signin {

nlohmann::json parse_json_text(std::string_view text, const nlohmann::json::parser_callback_t& callback) {
  using nlohmann::json;
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos)
    return json(json::value_t::discarded);
  return json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
}

}  // namespace shared_signin
