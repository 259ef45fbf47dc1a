/*
 * Checks how a message posted by a page is decoded. A message is the run's key, a letter for the
 * body kind (j for JSON, b for base64 bytes), the length of the command name, a colon, the name,
 * and then the body with no separator. The key is judged first: without it the message is dropped,
 * and only with it does bad content earn an error text. The base64 decoder for byte bodies is also
 * tested on its own.
 */
#include <gtest/gtest.h>

#include "webshell/ipc_request.h"

namespace {

using webshell::DecodedRequest;
using webshell::DroppedRequest;
using webshell::MalformedRequest;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

std::string message(std::string_view key, std::string_view rest) { return std::string(key) + std::string(rest); }

// The rows carry a well-formed rest where they have one, so the key alone decides. It must match
// exactly: one different last digit, capital letters or a missing digit are each enough to drop
// the message.
TEST(DecodeRequest, WithoutThisRunsKeyIsDropped) {
    const std::optional<std::string> cases[] = {
        std::nullopt,  // the page posted a number, an object or an array
        "",
        "j3:cmd{}",
        message("0123456789abcdef0123456789abcdee", "j3:cmd{}"),
        message("0123456789ABCDEF0123456789ABCDEF", "j3:cmd{}"),
        std::string(kKey.substr(0, 31)),
    };
    for (const auto& m : cases) {
        // The view points into the table's own string, which outlives the call.
        auto view = m ? std::optional<std::string_view>(*m) : std::nullopt;
        EXPECT_TRUE(std::holds_alternative<DroppedRequest>(webshell::decode_request(view, kKey))) << m.value_or("(none)");
    }
}

// The parts are checked from left to right, and the error names the first that fails. An empty
// body is not valid JSON, so "j3:cmd" is refused as well, and a length of zero counts as having no
// name.
TEST(DecodeRequest, MalformedContentWithTheKeyGetsAnError) {
    struct Row {
        const char* rest;
        const char* error;
    } rows[] = {
        {"", "invalid request: no body kind"},
        {"x3:cmd{}", "invalid request: no body kind"},
        {"j", "invalid request: no command name"},
        {"j:cmd{}", "invalid request: no command name"},
        {"j3cmd{}", "invalid request: no command name"},
        {"j-3:cmd{}", "invalid request: no command name"},
        {"j9:cmd{}", "invalid request: no command name"},  // longer than what follows
        {"j99999999999999999999999:cmd", "invalid request: no command name"},
        {"j0:{}", "invalid request: no command name"},
        {"j3:cmdnot json", "invalid request: the argument body is not JSON"},
        {"j3:cmd{\"a\":", "invalid request: the argument body is not JSON"},
        {"j3:cmd", "invalid request: the argument body is not JSON"},
        {"b3:cmdQU=I", "invalid request: the byte body is not base64"},
        {"b3:cmdQ", "invalid request: the byte body is not base64"},
    };
    for (const auto& r : rows) {
        std::string m = message(kKey, r.rest);
        auto result = webshell::decode_request(m, kKey);
        ASSERT_TRUE(std::holds_alternative<MalformedRequest>(result)) << r.rest;
        EXPECT_EQ(std::get<MalformedRequest>(result).error, r.error) << r.rest;
    }
}

TEST(DecodeRequest, JsonAndByteBodies) {
    // The length 5 covers "do_it", and the body starts right after it.
    std::string json_message = message(kKey, R"(j5:do_it{"a":[1,"x"],"b":null})");
    auto json = webshell::decode_request(json_message, kKey);
    ASSERT_TRUE(std::holds_alternative<DecodedRequest>(json));
    const auto& decoded = std::get<DecodedRequest>(json);
    EXPECT_EQ(decoded.command, "do_it");
    ASSERT_TRUE(decoded.body.is_json());
    EXPECT_EQ(decoded.body.json()["a"][1], "x");

    // AP8Q stands for the values 0, 15, 60 and 16, which pack into the bytes 00 ff 10. A zero byte
    // and one above 127 show that the body is not handled as text.
    std::string bytes_message = message(kKey, "b6:uploadAP8Q");
    auto bytes = webshell::decode_request(bytes_message, kKey);
    ASSERT_TRUE(std::holds_alternative<DecodedRequest>(bytes));
    const auto& raw = std::get<DecodedRequest>(bytes).body;
    ASSERT_TRUE(raw.is_bytes());
    EXPECT_EQ(std::vector<std::uint8_t>(raw.bytes().begin(), raw.bytes().end()),
              (std::vector<std::uint8_t>{0x00, 0xff, 0x10}));
}

// The length is counted as JavaScript counts a string's length. Here "a" is one unit, the next
// character one and the last one two, which makes 4 although the name takes seven bytes in UTF-8.
TEST(DecodeRequest, CommandLengthCountsUtf16Units) {
    // "\u0644" is one unit in two bytes, "\U0001F600" two units in four bytes.
    std::string m = message(kKey, "j4:a\u0644\U0001F600[1]");
    auto result = webshell::decode_request(m, kKey);
    ASSERT_TRUE(std::holds_alternative<DecodedRequest>(result));
    EXPECT_EQ(std::get<DecodedRequest>(result).command, "a\u0644\U0001F600");
    EXPECT_EQ(std::get<DecodedRequest>(result).body.json(), nlohmann::json::array({1}));

    // Two units would end after the first half of the pair, which is no whole character, so the
    // message is malformed.
    std::string split = message(kKey, "j2:a\U0001F600{}");  // would cut the pair in half
    EXPECT_TRUE(std::holds_alternative<MalformedRequest>(webshell::decode_request(split, kKey)));
}

// Stricter than the update chunk decoder: white space, a lone symbol and surplus padding are
// errors here. Empty text is valid and gives no bytes.
TEST(DecodeBase64, StandardAlphabetWithOptionalPadding) {
    struct Row {
        const char* text;
        std::optional<std::string> bytes;
    } rows[] = {
        {"", std::string()},
        {"QUJD", std::string("ABC")},
        {"QUI=", std::string("AB")},
        {"QUI", std::string("AB")},
        {"QQ==", std::string("A")},
        {"QQ", std::string("A")},
        {"Q", std::nullopt},
        {"QU-D", std::nullopt},
        {"QU_D", std::nullopt},
        {"QUJD\n", std::nullopt},
        {"Q===", std::nullopt},
    };
    for (const auto& r : rows) {
        auto decoded = webshell::decode_base64(r.text);
        // Asserted first, so that the expected bytes are read only when the row has some.
        ASSERT_EQ(decoded.has_value(), r.bytes.has_value()) << r.text;
        if (decoded) {
            EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *r.bytes) << r.text;
        }
    }
}

}  // namespace
