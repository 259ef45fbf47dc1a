// Pure rules of the speech commands: how a request becomes spd-say's argument vector.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvek {

inline constexpr std::size_t kMaxSpokenCodePoints = 400;

// A JSON number as the single-precision rate. Numbers beyond float's range saturate to
// infinity as the conversion would on the hardware (a plain cast of them is undefined).
float speech_rate_value(double number);

// spd-say's -r value (-100..100) for a rate where 1.0 is normal speed; absent is 1.0.
int speech_rate_argument(std::optional<float> rate);

// The language part of a tag: the text before its first "-" or "_".
std::string_view speech_language_part(std::string_view lang);

// The text cut to its first 400 Unicode scalar values.
std::string_view cut_speech_text(std::string_view text);

// True when nothing but Unicode white space is left.
bool is_blank_text(std::string_view text);

// The whole speaking command, program name first; `text` is the cut text.
std::vector<std::string> speak_command(std::optional<float> rate, std::optional<std::string_view> lang,
                                       std::string_view text);

}  // namespace orvek
