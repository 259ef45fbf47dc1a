// Conformance with the web-platform-tests URL pattern data, for the cases that use
// only what UrlPattern supports.
//
// Selection rule (see `selected` below): a case is used when
//  1. its pattern is one constructor string or one dictionary without "baseURL"
//     (no base URL argument, no options), and
//  2. it expects an error (any refusal counts: we must never accept what the
//     standard refuses), or the canonical component patterns it expects
//     ("expected_obj", else the dictionary's own texts) consist of fixed text,
//     backslash escapes and "*" only: with escapes removed, none of : ( ) { } ? +
//     remains, so no named group, regular expression, group or modifier, and
//  3. every input is a URL string (optionally followed by a base URL string);
//     dictionary inputs are not used, since we match parsed URLs.
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

#include "weburl/pattern.h"
#include "wpt_data.h"

namespace {

using nlohmann::json;

constexpr std::array<const char*, weburl::UrlPattern::kCount> kNames = {
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

bool uses_only_fixed_text_and_wildcards(const json& texts) {
    static const std::regex escape(R"(\\.)");
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        if (!it.value().is_string()) return false;
        const std::string plain = std::regex_replace(it.value().get<std::string>(), escape, "");
        if (plain.find_first_of(":(){}?+") != std::string::npos) return false;
    }
    return true;
}

bool selected(const json& c) {
    const json& pattern = c.at("pattern");
    if (pattern.size() != 1) return false;
    if (pattern[0].is_object() && pattern[0].contains("baseURL")) return false;
    if (!pattern[0].is_string() && !pattern[0].is_object()) return false;
    if (c.contains("expected_obj") && c["expected_obj"] == "error") return true;
    if (c.contains("expected_obj")) {
        if (!uses_only_fixed_text_and_wildcards(c["expected_obj"])) return false;
    } else if (!pattern[0].is_object() || !uses_only_fixed_text_and_wildcards(pattern[0])) {
        return false;
    }
    if (!c.contains("inputs")) return true;
    for (const auto& input : c["inputs"]) {
        if (!input.is_string()) return false;
    }
    return true;
}

std::optional<weburl::UrlPattern> compile(const json& pattern, std::string& error) {
    if (pattern.is_string()) return weburl::UrlPattern::compile(pattern.get<std::string>(), &error);
    std::array<std::optional<std::string>, weburl::UrlPattern::kCount> init;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (pattern.contains(kNames[i])) init[i] = pattern[kNames[i]].get<std::string>();
    }
    return weburl::UrlPattern::compile(init, &error);
}

TEST(WptUrlPatternTestData, SelectedCasesCompileAndMatchAsExpected) {
    const json cases = weburl::test::load_wpt("urlpatterntestdata.json");
    int used = 0;
    for (const auto& c : cases) {
        if (!selected(c)) continue;
        ++used;
        const std::string where = c["pattern"].dump();
        std::string error;
        const auto pattern = compile(c["pattern"][0], error);
        if (c.contains("expected_obj") && c["expected_obj"] == "error") {
            EXPECT_FALSE(pattern.has_value()) << where;
            continue;
        }
        if (!pattern) {
            ADD_FAILURE() << where << " refused: " << error;
            continue;
        }
        const json expected_obj = c.contains("expected_obj") ? c["expected_obj"] : json::object();
        for (auto it = expected_obj.begin(); it != expected_obj.end(); ++it) {
            const std::string& key = it.key();
            const json& value = it.value();
            for (std::size_t i = 0; i < kNames.size(); ++i) {
                if (key == kNames[i]) {
                    EXPECT_EQ(pattern->component(static_cast<weburl::UrlPattern::Component>(i)), value.get<std::string>())
                        << where << " " << key;
                }
            }
        }
        if (!c.contains("inputs") || c["inputs"].empty()) continue;
        const json& inputs = c["inputs"];
        std::optional<weburl::Url> base;
        if (inputs.size() > 1) base = weburl::parse(inputs[1].get<std::string>());
        const auto url = (inputs.size() > 1 && !base) ? std::nullopt
                                                       : weburl::parse(inputs[0].get<std::string>(), base ? &*base : nullptr);
        const bool expected = c.contains("expected_match") && !c["expected_match"].is_null();
        EXPECT_EQ(url.has_value() && pattern->matches(*url), expected) << where << " on " << inputs.dump();
    }
    EXPECT_GT(used, 0);  // the rule must keep selecting cases
}

}  // namespace
