// Behaviour of the URL API beyond the WPT data: accessors and bad input.
#include <gtest/gtest.h>

#include <string>

#include "weburl/url.h"

namespace {

// The scheme and host come back in lower case, while the user name and password keep the case they
// were written in.
TEST(UrlAccessors, AbsoluteHttpsUrl) {
    const auto url = weburl::parse("HTTPS://User:Pw@App.Orvek.IR:8443/app/lumaset?standalone=1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->username(), "User");
    EXPECT_EQ(url->password(), "Pw");
    EXPECT_TRUE(url->has_host());
    EXPECT_EQ(url->hostname(), "app.orvek.ir");
    // host() carries the port and hostname() leaves it out; 8443 is not the https default, so it
    // also stays in the origin.
    EXPECT_EQ(url->host(), "app.orvek.ir:8443");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->pathname(), "/app/lumaset");
    EXPECT_EQ(url->query(), "standalone=1");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_EQ(url->origin(), "https://app.orvek.ir:8443");
    EXPECT_TRUE(url->is_special());
}

TEST(UrlAccessors, NullAndEmptyComponentsDiffer) {
    const auto empty = weburl::parse("https://a.example/?#");
    ASSERT_TRUE(empty);
    // query() and fragment() are present but empty when only the "?" or "#" is given, whereas
    // search() and hash() drop a lone delimiter.
    EXPECT_EQ(empty->query(), "");
    EXPECT_EQ(empty->fragment(), "");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");
    const auto none = weburl::parse("https://a.example/");
    ASSERT_TRUE(none);
    // This tests for presence, not for emptiness: a query that is present but empty would count as
    // true here.
    EXPECT_FALSE(none->query());
    EXPECT_FALSE(none->fragment());
    EXPECT_EQ(none->port(), std::nullopt);

    // Without "//" there is no authority, so the text after the colon is one opaque path and the
    // origin is reported as the string "null".
    const auto mail = weburl::parse("mailto:x@y");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->has_host());
    EXPECT_TRUE(mail->has_opaque_path());
    EXPECT_EQ(mail->pathname(), "x@y");
    EXPECT_EQ(mail->origin(), "null");

    const auto file = weburl::parse("file:///etc/hosts");
    ASSERT_TRUE(file);
    // An empty host still counts as a host, unlike the mailto case above.
    EXPECT_TRUE(file->has_host());
    EXPECT_EQ(file->hostname(), "");
}

TEST(UrlAccessors, DefaultPortIsElided) {
    const auto url = weburl::parse("https://app.orvek.ir:443/");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->port(), std::nullopt);
    EXPECT_EQ(url->href(), "https://app.orvek.ir/");
}

TEST(UrlParse, RelativeInputNeedsABaseAndReportsWhy) {
    std::string error;
    EXPECT_FALSE(weburl::parse("app/lumaset", nullptr, &error));
    EXPECT_FALSE(error.empty());
    const auto base = weburl::parse("https://app.orvek.ir/app/lumaset?x");
    ASSERT_TRUE(base);
    // Resolving drops the base's last segment, leaving /app/, and ".." then removes app, which
    // gives /other. The base's query is not inherited.
    const auto url = weburl::parse("../other", &*base);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), "https://app.orvek.ir/other");
}

// The input is checked eight bytes at a time for tabs, newlines and non-ASCII bytes:
// each must be seen wherever it falls in a word or in the tail.
TEST(UrlParse, TabsNewlinesAndNonAsciiAreSeenAtEveryPosition) {
    const std::string clean = "https://a.example/abcdefghijklmnop?q#f";
    const auto expected = weburl::parse(clean);
    ASSERT_TRUE(expected);
    // Starting at 1 keeps the inserted byte inside the text. With it the input is 39 bytes, four
    // whole words and a tail of seven, so positions 32 to 37 exercise the tail.
    for (std::size_t at = 1; at < clean.size(); ++at) {
        for (const char* removed : {"\t", "\n", "\r"}) {
            std::string input = clean;
            input.insert(at, removed);
            const auto url = weburl::parse(input);
            ASSERT_TRUE(url) << at;
            EXPECT_EQ(url->href(), expected->href()) << "at " << at;
        }
        // Other C0 controls share the word test's range but are kept.
        std::string with_control = clean;
        with_control.insert(at, "\x01");
        const auto kept = weburl::parse(with_control);
        // In some places the control byte makes the parse fail, in others it ends up encoded in
        // the href. Both are accepted; only silent removal fails the test.
        EXPECT_TRUE(!kept || kept->href() != expected->href()) << "at " << at;
    }
    const std::string long_path = "https://a.example/abcdefghijklmnopqrstuvwxyz/";
    for (std::size_t at = 18; at < long_path.size(); ++at) {
        std::string input = long_path;
        input.insert(at, "\xC3\xA9");  // U+00E9 in the path is percent-encoded
        const auto url = weburl::parse(input);
        ASSERT_TRUE(url) << at;
        EXPECT_NE(url->href().find("%C3%A9"), std::string::npos) << "at " << at;
        // The bad byte goes in front of the two bytes already inserted at the same place, hence
        // the expected order of %EF%BF%BD before %C3%A9.
        input.insert(at, "\xFF");  // invalid UTF-8 reads as U+FFFD
        const auto repaired = weburl::parse(input);
        ASSERT_TRUE(repaired) << at;
        EXPECT_NE(repaired->href().find("%EF%BF%BD%C3%A9"), std::string::npos) << "at " << at;
    }
}

TEST(DomainToAscii, InternationalNamesAndFailures) {
    EXPECT_EQ(weburl::domain_to_ascii("ExAmple.COM"), "example.com");
    EXPECT_EQ(weburl::domain_to_ascii("bücher.de"), "xn--bcher-kva.de");
    EXPECT_EQ(weburl::domain_to_ascii("xn--bcher-kva.de"), "xn--bcher-kva.de");
    // An empty name is a failure, not an empty result.
    EXPECT_FALSE(weburl::domain_to_ascii(""));
    EXPECT_EQ(weburl::domain_to_ascii("xn--a.b"), "xn--a.b");  // ASCII is only lower-cased
    EXPECT_FALSE(weburl::domain_to_ascii("xn--a.\u00DF"));  // bad punycode beside Unicode
    EXPECT_FALSE(weburl::domain_to_ascii("a b.example"));   // forbidden code point
}

}  // namespace
