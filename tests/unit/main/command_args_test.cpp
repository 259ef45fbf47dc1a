/*
 * Checks how CommandArgs reads typed values out of a JSON command body, down to the exact error
 * texts. Each test builds one from a command name and a body, or from raw_bytes without a body,
 * and asks for values by key; the name serves to word the errors. A getter gives a value or an
 * error text, and the optional getters hold a std::optional inside that, so `*` tells whether a
 * value was there and `**` reaches it. The body has to outlive the CommandArgs, because the view
 * getter points into the body's own text.
 */
#include <gtest/gtest.h>

#include "src/main/command_args.h"

namespace orvek {
namespace {

using nlohmann::json;

TEST(CommandArgs, RequiredString) {
    const json body = {{"text", "hello"}, {"n", 5}, {"none", nullptr}, {"extra", true}};
    const CommandArgs args("tts_speak", body);
    ASSERT_TRUE(args.required_string("text"));
    EXPECT_EQ(*args.required_string("text"), "hello");

    EXPECT_EQ(args.required_string("missing").error(),
              "invalid args `missing` for command `tts_speak`: command tts_speak missing required key missing");
    EXPECT_EQ(args.required_string("n").error(),
              "invalid args `n` for command `tts_speak`: invalid type: a number, expected a string");
    EXPECT_EQ(args.required_string("none").error(),
              "invalid args `none` for command `tts_speak`: invalid type: null, expected a string");

    // The view form answers alike, and its text is the body's own.
    EXPECT_EQ((*args.required_string_view("text")).data(), body["text"].get_ref<const std::string&>().data());
    for (const char* key : {"missing", "n", "none"})
        EXPECT_EQ(args.required_string_view(key).error(), args.required_string(key).error()) << key;
}

// Null counts as absent here, whereas required_string reports it as a wrong type. A value of
// another type is an error in both, not an absence.
TEST(CommandArgs, OptionalValuesTreatNullAsAbsent) {
    const json body = {{"lang", nullptr}, {"rate", 0.5}, {"whole", 3}, {"word", "x"}};
    const CommandArgs args("tts_speak", body);
    ASSERT_TRUE(args.optional_string("lang"));
    EXPECT_FALSE(*args.optional_string("lang"));
    EXPECT_FALSE(*args.optional_string("missing"));
    EXPECT_EQ(**args.optional_string("word"), "x");
    EXPECT_EQ(**args.optional_number("rate"), 0.5);
    // A JSON integer is accepted where a number is asked for and comes back as a double.
    EXPECT_EQ(**args.optional_number("whole"), 3.0);
    EXPECT_EQ(args.optional_number("word").error(),
              "invalid args `word` for command `tts_speak`: invalid type: a string, expected a number");
    EXPECT_EQ(args.optional_string("rate").error(),
              "invalid args `rate` for command `tts_speak`: invalid type: a number, expected a string");
}

// An array, a text or null as body is treated like an object without keys: required values fail as
// missing, not as a wrong type, and optional ones are simply empty.
TEST(CommandArgs, BodyThatIsNotAnObjectLacksEveryKey) {
    for (const json& body : {json::array({1, 2}), json("text"), json(nullptr)}) {
        const CommandArgs args("orvek_open_app_window", body);
        EXPECT_EQ(args.required_string("url").error(),
                  "invalid args `url` for command `orvek_open_app_window`: command orvek_open_app_window missing "
                  "required key url");
        EXPECT_FALSE(*args.optional_number("width"));
    }
}

// Stricter than a body that is not an object: with a bytes payload even an optional value is an
// error, so a command cannot mistake it for a call without arguments.
TEST(CommandArgs, RawBytesFailEveryKey) {
    const auto args = CommandArgs::raw_bytes("tts_speak");
    const std::string expected =
        "invalid args `lang` for command `tts_speak`: command tts_speak expected a value for key lang but the IPC "
        "call used a bytes payload";
    EXPECT_EQ(args.optional_string("lang").error(), expected);
    EXPECT_FALSE(args.required_string("text"));
    EXPECT_FALSE(args.optional_number("rate"));
}

}  // namespace
}  // namespace orvek

namespace orvek {
namespace {

TEST(CommandArgs, OptionalUnsignedIsAWholeNonNegativeNumber) {
    const nlohmann::json body = nlohmann::json::parse(
        R"({"zero": 0, "big": 18446744073709551615, "none": null, "neg": -1, "half": 1.5, "text": "3"})");
    const CommandArgs args("orvek_update_begin", body);
    EXPECT_EQ(**args.optional_unsigned("zero"), 0u);
    // 2^64 - 1, the largest value that fits. A detour through double would round it to 2^64.
    EXPECT_EQ(**args.optional_unsigned("big"), 18446744073709551615ULL);
    EXPECT_FALSE(*args.optional_unsigned("none"));
    EXPECT_FALSE(*args.optional_unsigned("missing"));
    // A negative whole number is reported as an invalid value, a fraction or a text as an invalid
    // type. The text "3" is not converted.
    const std::pair<std::string_view, std::string> failures[] = {
        {"neg", "invalid value: a negative number, expected a non-negative integer"},
        {"half", "invalid type: a fraction, expected a non-negative integer"},
        {"text", "invalid type: a string, expected a non-negative integer"},
    };
    for (const auto& [key, message] : failures)
        EXPECT_EQ(args.optional_unsigned(key).error(),
                  "invalid args `" + std::string(key) + "` for command `orvek_update_begin`: " + message);
}

}  // namespace
}  // namespace orvek
