#include "src/main/speech_arguments.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/main/unicode_text.h"

namespace orvek {

float speech_rate_value(double number) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (number > kMax) return std::numeric_limits<float>::infinity();
    if (number < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(number);
}

int speech_rate_argument(std::optional<float> rate) {
    float r = rate.value_or(1.0f);
    if (std::isnan(r)) return 0;
    r = std::clamp(r, 0.1f, 2.0f);
    // std::round rounds halves away from zero; the clamp above keeps the cast in range.
    const int n = static_cast<int>(std::round((r - 1.0f) * 100.0f));
    return std::clamp(n, -100, 100);
}

std::string_view speech_language_part(std::string_view lang) { return lang.substr(0, lang.find_first_of("-_")); }

std::string_view cut_speech_text(std::string_view text) { return first_code_points(text, kMaxSpokenCodePoints); }

bool is_blank_text(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

std::vector<std::string> speak_command(std::optional<float> rate, std::optional<std::string_view> lang,
                                       std::string_view text) {
    std::vector<std::string> argv = {"spd-say", "-r", std::to_string(speech_rate_argument(rate))};
    if (lang) {
        argv.emplace_back("-l");
        argv.emplace_back(speech_language_part(*lang));
    }
    // End of options: a text that begins with "-" is spoken, never parsed as an option.
    argv.emplace_back("--");
    argv.emplace_back(text);
    return argv;
}

}  // namespace orvek
