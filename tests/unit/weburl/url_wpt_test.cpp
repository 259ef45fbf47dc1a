// Conformance with the web-platform-tests URL data: every case of urltestdata.json
// and toascii.json, failures included.
#include <gtest/gtest.h>

#include <string>

#include "weburl/url.h"
#include "wpt_data.h"

namespace {

using nlohmann::json;

// The data stores ports as strings, with "" for none, so an absent port has to map to the empty
// string and not to "0".
std::string port_text(const weburl::Url& url) { return url.port() ? std::to_string(*url.port()) : ""; }

// Compares every attribute the case gives with what the URL API would report.
void expect_components(const weburl::Url& url, const json& expected, const std::string& where) {
    EXPECT_EQ(url.href(), expected.at("href").get<std::string>()) << where;
    // Only the origin may be left out of a case. The other attributes are read with at(), which
    // throws when the key is absent, so an incomplete case cannot pass unnoticed.
    if (expected.contains("origin")) {
        EXPECT_EQ(url.origin(), expected["origin"].get<std::string>()) << where;
    }
    // scheme() has no trailing colon but the data's protocol does: "https" is compared as
    // "https:".
    EXPECT_EQ(std::string(url.scheme()) + ":", expected.at("protocol").get<std::string>()) << where;
    EXPECT_EQ(url.username(), expected.at("username").get<std::string>()) << where;
    EXPECT_EQ(url.password(), expected.at("password").get<std::string>()) << where;
    EXPECT_EQ(url.host(), expected.at("host").get<std::string>()) << where;
    EXPECT_EQ(url.hostname(), expected.at("hostname").get<std::string>()) << where;
    EXPECT_EQ(port_text(url), expected.at("port").get<std::string>()) << where;
    EXPECT_EQ(url.pathname(), expected.at("pathname").get<std::string>()) << where;
    EXPECT_EQ(url.search(), expected.at("search").get<std::string>()) << where;
    EXPECT_EQ(url.hash(), expected.at("hash").get<std::string>()) << where;
}

TEST(WptUrlTestData, EveryCaseParsesAsExpected) {
    const json cases = weburl::test::load_wpt("urltestdata.json");
    int checked = 0;
    for (const auto& c : cases) {
        if (!c.is_object()) continue;  // comments
        ++checked;
        const std::string input = c.at("input").get<std::string>();
        std::string where = "input <" + input + ">";
        // Declared outside the branch because parse() is handed a pointer to it below; it has to
        // live until that call is done.
        std::optional<weburl::Url> base;
        if (!c.at("base").is_null()) {
            const std::string base_text = c["base"].get<std::string>();
            where += " base <" + base_text + ">";
            base = weburl::parse(base_text);
            // A base that does not parse ends the whole test, since the case's result would mean
            // nothing without it.
            ASSERT_TRUE(base.has_value()) << where;
        }
        const auto url = weburl::parse(input, base ? &*base : nullptr);
        // Cases that should succeed carry no "failure" key, so its absence reads as false.
        if (c.value("failure", false)) {
            EXPECT_FALSE(url.has_value()) << where << " gave " << (url ? url->href() : "");
            continue;
        }
        if (!url) {
            // Recorded without leaving the loop, so one bad case does not hide the results of
            // those after it; the continue keeps the null result from being dereferenced.
            ADD_FAILURE() << where << " failed to parse";
            continue;
        }
        expect_components(*url, c, where);
        // The serialisation is stable: parsing the href again gives the same href.
        const auto again = weburl::parse(url->href());
        // No base is passed this time: an href is absolute and must parse by itself.
        EXPECT_TRUE(again && again->href() == url->href()) << where;
    }
    // Guards against a loop that passes because it saw too few cases. The number counts the object
    // entries only and has to change together with the data file.
    EXPECT_EQ(checked, 891);
}

TEST(WptToAscii, EveryCaseGivesTheExpectedHost) {
    const json cases = weburl::test::load_wpt("toascii.json");
    for (const auto& c : cases) {
        if (!c.is_object()) continue;
        const std::string input = c.at("input").get<std::string>();
        // Each name is checked by two routes, as the host of a full URL and directly through
        // domain_to_ascii(), and both must agree with the data.
        const auto url = weburl::parse("https://" + input + "/x");
        const auto ascii = weburl::domain_to_ascii(input);
        // A null output means that the name must be refused by both routes.
        if (c.at("output").is_null()) {
            EXPECT_FALSE(ascii.has_value()) << input << " gave " << ascii.value_or("");
            EXPECT_FALSE(url.has_value()) << input << " gave " << (url ? url->href() : "");
            continue;
        }
        const std::string output = c["output"].get<std::string>();
        // The placeholder contains "<", which no valid host can, so a failed conversion never
        // equals an expected output by chance.
        EXPECT_EQ(ascii.value_or("<failure>"), output) << input;
        if (!url) {
            ADD_FAILURE() << input << " failed to parse";
            continue;
        }
        EXPECT_EQ(url->host(), output) << input;
        EXPECT_EQ(url->hostname(), output) << input;
        EXPECT_EQ(url->pathname(), "/x") << input;
        EXPECT_EQ(url->href(), "https://" + output + "/x") << input;
    }
}

}  // namespace
