// The reader must accept what nlohmann's parser accepts and build the identical value:
// every case is checked against nlohmann itself as well as against the outcome written here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/unit/webshell/json_identical.h"
#include "webshell/json_reader.h"

namespace {

using nlohmann::json;
using namespace std::string_literals;

// Our reader's value, after checking that nlohmann agrees on it.
std::optional<json> read_both(const std::string& text) {
    auto ours = webshell::read_json(text);
    const auto theirs = json::parse(text, nullptr, /*allow_exceptions=*/false);
    EXPECT_EQ(ours.has_value(), !theirs.is_discarded()) << "nlohmann disagrees on: " << text;
    if (ours && !theirs.is_discarded()) {
        EXPECT_TRUE(webshell_test::json_identical(*ours, theirs)) << text;
    }
    return ours;
}

struct Case {
    std::string text;
    bool accepted;
};

void check_table(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(read_both(c.text).has_value(), c.accepted) << c.text;
}

TEST(JsonReader, StringEscapesAndSurrogates) {
    check_table({
        {R"("a\"b\\c\/d\b\f\n\r\t")", true},
        {R"("\u0041\u00e9\u20AC\uFFFF")", true},
        {R"("\u0000")", true},  // a NUL inside the string
        {R"("\uD83D\uDE00")", true},
        {R"("\udbff\udfff")", true},
        {R"("\x")", false},
        {R"("\u12")", false},
        {R"("\u12G4")", false},
        {R"("\uD83D")", false},        // lone high surrogate
        {R"("\uD83Dx")", false},
        {R"("\uD83D\n")", false},
        {R"("\uD83D\u0041")", false},  // not a low one after it
        {R"("\uD83D\\uDE00")", false},
        {R"("\uDE00")", false},        // lone low surrogate
        {R"("\uDE00\uD83D")", false},
        {R"("abc)", false},
        {R"("abc\)", false},
        {R"("abc\")", false},
    });
    EXPECT_EQ(read_both(R"("\u0000x")"), json("\0x"s));
    EXPECT_EQ(read_both(R"("\uD83D\uDE00")"), json("\xF0\x9F\x98\x80"));
}

TEST(JsonReader, RawBytesInStrings) {
    check_table({
        {"\"\x7f\"", true},
        {"\"\xC2\x80\xDF\xBF\"", true},
        {"\"\xE0\xA0\x80\xEF\xBF\xBF\"", true},
        {"\"\xED\x9F\xBF\xEE\x80\x80\"", true},
        {"\"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\"", true},
        {"\"a\x01\"", false},  // control characters must be escaped
        {"\"\t\"", false},
        {"\"\x1f\"", false},
        {"\"\x80\"", false},  // a lone continuation byte
        {"\"\xC0\x80\"", false},  // overlong
        {"\"\xC1\xBF\"", false},
        {"\"\xE0\x9F\xBF\"", false},
        {"\"\xF0\x8F\xBF\xBF\"", false},
        {"\"\xED\xA0\x80\"", false},  // an encoded surrogate
        {"\"\xF4\x90\x80\x80\"", false},  // above U+10FFFF
        {"\"\xF5\x80\x80\x80\"", false},
        {"\"\xFF\"", false},
        {"\"\xE2\x82\"", false},  // cut short
        {"\"\xE2\x82", false},
        {"\"\xC3\"", false},
    });
}

// The fast scan reads sixteen and eight bytes at a time: put each kind of byte at every
// position of both, and at the end of the text.
TEST(JsonReader, SpecialBytesAtEveryPositionOfALongString) {
    const std::string specials[] = {"\"", "\\n", "\\u00e9", "\x1f", "\xC3\xA9", "\xC3", "\x80", "\x7f", "\0"s};
    for (const auto& special : specials) {
        for (std::size_t at = 0; at < 40; ++at) {
            const std::string text = "\"" + std::string(at, 'a') + special + std::string(39 - at, 'b') + "\"";
            read_both(text);
            read_both(text.substr(0, text.size() - 1));  // no closing quote
        }
    }
    const std::string big(1 << 20, 'Q');
    EXPECT_EQ(read_both("{\"data\":\"" + big + "\"}"), json({{"data", big}}));
}

TEST(JsonReader, NumbersAtTheEdgesOfTheirTypes) {
    check_table({
        {"0", true},
        {"-0", true},  // a signed integer zero, not a double
        {"-0.0", true},
        {"1.5", true},
        {"1e5", true},
        {"1E+5", true},
        {"1e-5", true},
        {"-12.5e-3", true},
        {"18446744073709551615", true},  // unsigned maximum
        {"18446744073709551616", true},  // a double from here on
        {"9223372036854775807", true},
        {"-9223372036854775808", true},  // signed minimum
        {"-9223372036854775809", true},
        {"123456789012345678901234567890", true},
        {"1" + std::string(308, '0'), true},
        {"1" + std::string(309, '0'), false},  // infinite as a double
        {"1.7976931348623157e308", true},
        {"1.7976931348623158079e308", true},  // rounds down to the largest double
        {"1.797693134862315808e308", false},  // rounds up to infinity
        {"1e309", false},
        {"-1e309", false},
        {"1e99999999999999999999", false},
        {"0." + std::string(400, '0') + "1e400", true},  // 0.1
        {"1e-400", true},  // too small: zero
        {"-1e-400", true},
        {"4.9e-324", true},
        {"2.4703282292062328e-324", true},  // just over half the smallest: rounds up to it
        {"2.4703282292062327e-324", true},  // just under: zero
        {"0e99999999999", true},
        {"0.0000001e-99999999999999999999", true},
        {"01", false},
        {"-01", false},
        {"-", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e", false},
        {"1e+", false},
        {"0x10", false},
        {"Infinity", false},
        {"NaN", false},
        {"-Infinity", false},
    });
    EXPECT_TRUE(read_both("-0")->is_number_integer());
    EXPECT_TRUE(read_both("0")->is_number_unsigned());
    EXPECT_TRUE(std::signbit(read_both("-1e-400")->get<double>()));
    EXPECT_TRUE(read_both("18446744073709551616")->is_number_float());
    EXPECT_TRUE(read_both("-9223372036854775808")->is_number_integer());
}

TEST(JsonReader, StructureWhiteSpaceAndTheEnd) {
    check_table({
        {"", false},
        {" \t\r\n", false},
        {" \t\n\r[ 1 , {\"a\" : null } , true,false ]\r\n", true},
        {"{}", true},
        {"[]", true},
        {"[[],{}]", true},
        {"\f1", false},  // form feed is no white space in JSON
        {"\xEF\xBB\xBF{}", true},  // a byte order mark is skipped
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB{}", false},
        {" \xEF\xBB\xBF{}", false},
        {"{}\0garbage"s, true},  // NUL ends the text where a token may start
        {"1\0"s, true},
        {"\0"s, false},
        {"[1,\0]"s, false},
        {"\"a\0\""s, false},
        {"{} x", false},
        {"{}{}", false},
        {"1 2", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[1 2]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{\"a\":}", false},
        {"{1:2}", false},
        {"{\"a\":1", false},
        {"[", false},
        {"]", false},
        {"tru", false},
        {"truex", false},
        {"nul", false},
        {"True", false},
        {"[true,false,null]", true},
        {"/* no comments */ 1", false},
    });
}

TEST(JsonReader, TheLastOfDuplicateKeysWins) {
    EXPECT_EQ(read_both(R"({"a":1,"b":0,"a":2})"), json({{"a", 2}, {"b", 0}}));
    EXPECT_EQ(read_both(R"({"a":{"b":1},"a":[2]})"), json({{"a", json::array({2})}}));
    EXPECT_EQ(read_both(R"({"a":[1],"a":{}})"), json({{"a", json::object()}}));
}

TEST(JsonReader, DeepNestingNeedsNoStack) {
    constexpr std::size_t kDepth = 100000;
    const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
    ASSERT_TRUE(read_both(arrays));
    std::string objects;
    for (std::size_t i = 0; i < kDepth; ++i) objects += "{\"k\":";
    objects += "1" + std::string(kDepth, '}');
    const auto read = read_both(objects);
    ASSERT_TRUE(read);
    const json* inner = &*read;
    for (std::size_t i = 0; i < kDepth; ++i) inner = &(*inner)["k"];
    EXPECT_EQ(*inner, 1);
    EXPECT_FALSE(read_both(std::string(kDepth, '[')));
    EXPECT_FALSE(read_both(std::string(kDepth, '[') + std::string(kDepth - 1, ']')));
}

}  // namespace
