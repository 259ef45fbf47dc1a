#include <gtest/gtest.h>

#include "src/main/speech_arguments.h"

namespace orvek {
namespace {

TEST(SpeechRate, ConvertsInSinglePrecision) {
    const std::pair<std::optional<float>, int> cases[] = {
        {std::nullopt, 0}, {1.0f, 0},   {0.25f, -75}, {0.9f, -10}, {1.995f, 100}, {3.0f, 100},
        {0.0f, -90},       {-5.0f, -90}, {0.5f, -50}, {1.5f, 50},  {2.0f, 100},   {1.005f, 0},
    };
    for (const auto& [rate, expected] : cases)
        EXPECT_EQ(speech_rate_argument(rate), expected) << (rate ? std::to_string(*rate) : "absent");
}

TEST(SpeechRate, JsonNumbersBeyondSinglePrecisionSaturate) {
    const std::pair<double, int> cases[] = {{1e300, 100}, {-1e300, -90}, {3.4e38, 100}, {0.9, -10}};
    for (const auto& [number, expected] : cases)
        EXPECT_EQ(speech_rate_argument(speech_rate_value(number)), expected) << number;
}

TEST(SpeechLanguage, PartBeforeFirstDashOrUnderscore) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"en-US", "en"}, {"pt_BR", "pt"}, {"fa", "fa"}, {"", ""}, {"-x", ""}, {"_fa", ""}, {"zh-Hant_TW", "zh"},
    };
    for (const auto& [lang, part] : cases) EXPECT_EQ(speech_language_part(lang), part) << lang;
}

TEST(SpeechText, CutsAtFourHundredCodePoints) {
    std::string persian;
    for (int i = 0; i < 400; ++i) persian += "\u0633";  // two bytes each
    EXPECT_EQ(cut_speech_text(persian), persian);
    EXPECT_EQ(cut_speech_text(persian + "\u0645\u0627"), persian);
    const std::string ascii(401, 'a');
    EXPECT_EQ(cut_speech_text(ascii), ascii.substr(0, 400));
    EXPECT_EQ(cut_speech_text("short"), "short");
}

TEST(SpeechText, BlankMeansOnlyWhiteSpace) {
    for (const char* blank : {"", "   ", " \n\t\r ", "\u2003\u00a0\u3000"}) EXPECT_TRUE(is_blank_text(blank)) << blank;
    for (const char* text : {"a", "  x  ", "\u200b"}) EXPECT_FALSE(is_blank_text(text)) << text;
}

TEST(SpeakCommand, TextIsOneArgumentBehindEndOfOptions) {
    using Argv = std::vector<std::string>;
    EXPECT_EQ(speak_command(std::nullopt, std::nullopt, "-r 9 $(rm -rf /); \"q\""),
              (Argv{"spd-say", "-r", "0", "--", "-r 9 $(rm -rf /); \"q\""}));
    EXPECT_EQ(speak_command(0.5f, "en-US", " hi "), (Argv{"spd-say", "-r", "-50", "-l", "en", "--", " hi "}));
    EXPECT_EQ(speak_command(2.0f, "", "x"), (Argv{"spd-say", "-r", "100", "-l", "", "--", "x"}));
}

}  // namespace
}  // namespace orvek
