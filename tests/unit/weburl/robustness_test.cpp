// Any byte string gives a URL or a failure: no crash, no hang, no quadratic time.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "weburl/pattern.h"
#include "weburl/url.h"

namespace {

using Clock = std::chrono::steady_clock;
// Linear work stays well below this even in the sanitizer build under parallel load;
// a quadratic step on these sizes takes minutes.
constexpr auto kBound = std::chrono::seconds(20);

TEST(UrlRobustness, InvalidUtf8AndNulBytesAreReadAsText) {
    const auto url = weburl::parse(std::string("https://a.example/p\xff\xfe\0q?\xc3(#\x80", 29));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->pathname(), "/p%EF%BF%BD%EF%BF%BD%00q");
    EXPECT_EQ(url->query(), "%EF%BF%BD(");
    EXPECT_EQ(url->fragment(), "%EF%BF%BD");
    EXPECT_FALSE(weburl::parse(std::string("https://a\0b/", 12)));  // NUL in a host
    EXPECT_FALSE(weburl::parse("https://\xff/"));
    EXPECT_FALSE(weburl::parse(std::string(1, '\0')));
}

// Inputs of 1 MiB, shaped to hit each state's loop.
TEST(UrlRobustness, LargeInputsParseInLinearTime) {
    const std::size_t mib = 1 << 20;
    const std::string cases[] = {
        "https://a.example/" + std::string(mib, 'a'),
        "https://a.example/" + std::string(mib / 2, '\xe9'),   // invalid UTF-8 throughout
        "https://a.example" + std::string(mib / 3, '/') + "x",  // many segments
        "https://a.example/" + [] {
            std::string s;
            for (int i = 0; i < (1 << 17); ++i) s += "a/../";
            return s;
        }(),
        "non-special:" + std::string(mib, ' ') + "x",  // opaque path of spaces
        "https://" + std::string(mib, 'a') + ".example/",  // huge host
        "https://" + std::string(mib, '\xc3') + "/",       // huge invalid host
        "https://a.example/?" + std::string(mib, '%'),
        "https://a.example:" + std::string(mib, '0') + "80/",  // port with many zeros
        "https://[" + std::string(mib, ':') + "]/",
        std::string(mib, ' ') + "https://a.example/" + std::string(mib, '\t'),
        std::string(mib, 'a') + ":",
        "https://" + std::string(mib, '@') + "a.example/",
    };
    for (const auto& input : cases) {
        const auto start = Clock::now();
        const auto url = weburl::parse(input);
        if (url) (void)weburl::parse(url->href());
        EXPECT_LT(Clock::now() - start, kBound) << input.substr(0, 40);
    }
}

TEST(PatternRobustness, LargePatternsAndInputsStayFast) {
    const std::size_t big = 1 << 17;
    std::string many_stars;
    for (std::size_t i = 0; i < big / 2; ++i) many_stars += "*a";
    const std::string patterns[] = {
        "https://" + std::string(big, '*') + "/",
        "https://a.example/" + many_stars,
        "https://a.example/" + std::string(big, '{'),
        "https://a.example/" + std::string(big, '('),
        "https://a.example/" + std::string(big, ':'),
        std::string(big, '\xff'),
    };
    const auto url = weburl::parse("https://a.example/" + std::string(big, 'a') + "b");
    ASSERT_TRUE(url);
    for (const auto& text : patterns) {
        const auto start = Clock::now();
        const auto pattern = weburl::UrlPattern::compile(text);
        if (pattern) (void)pattern->matches(*url);
        EXPECT_LT(Clock::now() - start, kBound) << text.substr(0, 40);
    }
    const auto start = Clock::now();
    EXPECT_FALSE(weburl::glob_match(many_stars + "c", std::string(big, 'a')));
    EXPECT_LT(Clock::now() - start, kBound);
}

}  // namespace
