// URL patterns as the access policy uses them, feature refusals, and window globs.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <array>
#include <string>

#include "weburl/pattern.h"
#include "weburl/pattern_tokenizer.h"

namespace {

using weburl::UrlPattern;

// The policy's own preprocessing: search, hash and path left open.
UrlPattern policy_pattern(const std::string& protocol, const std::string& hostname) {
    // User name, password and port stay unset, and compile() treats them as "*", so these patterns
    // put no limit on them.
    std::array<std::optional<std::string>, UrlPattern::kCount> init;
    init[UrlPattern::kProtocol] = protocol;
    init[UrlPattern::kHostname] = hostname;
    init[UrlPattern::kPathname] = "*";
    init[UrlPattern::kSearch] = "*";
    init[UrlPattern::kHash] = "*";
    std::string error;
    auto pattern = UrlPattern::compile(init, &error);
    EXPECT_TRUE(pattern) << error;
    return *pattern;
}

bool matches(const UrlPattern& pattern, const std::string& address) {
    const auto url = weburl::parse(address);
    // An address that does not parse counts as no match, so a false result alone does not tell a
    // bad address from a mismatch.
    return url && pattern.matches(*url);
}

TEST(UrlPatternPolicy, SubdomainWildcardMatchesAnyDepthButNotTheBareDomain) {
    // The pattern must cover the whole host, and the dot after "*" is fixed text. "orvek.ir" and
    // "evilorvek.ir" lack a dot in that place, and "app.orvek.ir.evil.example" runs on past the
    // end of the pattern.
    const UrlPattern pattern = policy_pattern("https", "*.orvek.ir");
    EXPECT_TRUE(matches(pattern, "https://app.orvek.ir/app/lumaset?standalone=1#x"));
    EXPECT_TRUE(matches(pattern, "https://a.b.c.orvek.ir/"));
    EXPECT_TRUE(matches(pattern, "https://USER:pw@Deep.Orvek.IR/p"));  // user information: "*"
    EXPECT_FALSE(matches(pattern, "https://orvek.ir/"));
    EXPECT_FALSE(matches(pattern, "https://evilorvek.ir/"));
    EXPECT_FALSE(matches(pattern, "https://app.orvek.ir.evil.example/"));
    EXPECT_FALSE(matches(pattern, "http://app.orvek.ir/"));
}

TEST(UrlPatternPolicy, PortFollowsTheStandard) {
    // Per component compile: an unnamed port is "*".
    EXPECT_TRUE(matches(policy_pattern("https", "app.orvek.ir"), "https://app.orvek.ir:8443/"));
    // Constructor string naming a host but no port: the default port only.
    const auto pattern = UrlPattern::compile("https://app.orvek.ir/*");
    ASSERT_TRUE(pattern);
    // An empty port pattern matches only an empty port. Parsing drops ":443" from an https URL
    // because it is the scheme's default, so that address matches, while 8443 is kept and does
    // not.
    EXPECT_EQ(pattern->component(UrlPattern::kPort), "");
    EXPECT_EQ(pattern->component(UrlPattern::kUsername), "*");
    EXPECT_TRUE(matches(*pattern, "https://app.orvek.ir:443/x?q#h"));
    EXPECT_FALSE(matches(*pattern, "https://app.orvek.ir:8443/x"));
}

TEST(UrlPatternCompile, ConstructorStringComponentsAreCanonical) {
    // Scheme and host come out in lower case. The separators belong to no component, so the search
    // is "y=1" without its "?" and the hash "top" without its "#".
    const auto pattern = UrlPattern::compile("HTTPS://*.Orvek.IR/app/x?y=1#top");
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->component(UrlPattern::kProtocol), "https");
    EXPECT_EQ(pattern->component(UrlPattern::kHostname), "*.orvek.ir");
    EXPECT_EQ(pattern->component(UrlPattern::kPathname), "/app/x");
    EXPECT_EQ(pattern->component(UrlPattern::kSearch), "y=1");
    EXPECT_EQ(pattern->component(UrlPattern::kHash), "top");
}

TEST(UrlPatternCompile, UnsupportedFeaturesAndBadInputAreRefusedWithAReason) {
    const char* refused[] = {
        "https://:sub.orvek.ir/",   // named group
        "https://orvek.ir/(\\d+)",  // regular expression
        "https://orvek.ir/x*?",     // "?" after "*" is a modifier, not the search
        "https://orvek.ir/{x}?",    // modifier
        "/relative/*",              // no protocol, no base
        "https://orvek.ir/(",       // malformed
        "https://exa mple.com/",    // bad host
    };
    for (const char* text : refused) {
        // Declared inside the loop so that text left by an earlier pattern cannot satisfy the
        // check for a reason.
        std::string error;
        EXPECT_FALSE(UrlPattern::compile(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// ASCII names are told without ICU; they must read as ICU's ID_Start and ID_Continue do.
TEST(UrlPatternNames, AsciiAgreesWithTheUnicodeProperties) {
    // The second argument is true for the first character of a name and false for later ones; the
    // digit "7", for example, passes only with false.
    for (char32_t cp = 0; cp < 0x80; ++cp) {
        // These two are allowed in both positions although the properties do not grant it: "_" is
        // ID_Continue but not ID_Start, and "$" is neither.
        const bool special = cp == '$' || cp == '_';
        EXPECT_EQ(weburl::detail::is_valid_name_code_point(cp, true),
                  special || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START)) << static_cast<int>(cp);
        EXPECT_EQ(weburl::detail::is_valid_name_code_point(cp, false),
                  special || u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE)) << static_cast<int>(cp);
    }
}

TEST(GlobMatch, WholeTextCaseSensitiveWithStarRuns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool expected;
    };
    // A star may take an empty run, so "a*b*c" matches "abc"; on "acb" nothing is left for the
    // final "c". "*aa" fails on "a" because both fixed letters are still needed. A star in the
    // text, as in "orvek-vantry-a*b", is an ordinary character.
    const Case cases[] = {
        {"main", "main", true},           {"main", "Main", false},        {"main", "main2", false},
        {"orvek-vantry-*", "orvek-vantry-", true}, {"orvek-vantry-*", "orvek-vantry-a*b", true},
        {"orvek-vantry-*", "orvek-game", false},   {"private-*", "private-", true},
        {"private-*", "xprivate-1", false},  {"*", "", true},            {"a*b*c", "abc", true},
        {"a*b*c", "axxbyyc", true},          {"a*b*c", "acb", false},     {"*aa", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(weburl::glob_match(c.pattern, c.text), c.expected) << c.pattern << " " << c.text;
}

}  // namespace
