#include "src/main/boot_language.h"

#include "src/main/unicode_text.h"

namespace orvek {

std::string boot_language(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const auto value = env(name);
        if (!value) continue;
        std::string_view text = *value;
        std::string code = to_lower_unicode(text.substr(0, text.find_first_of("_.-@")));
        if (code.size() == 2) return code;
    }
    return {};
}

}  // namespace orvek
