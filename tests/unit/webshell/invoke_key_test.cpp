/*
 * Checks that invoke keys are drawn as 32 lowercase hex digits without repeats, and that a key
 * matches only itself in full.
 */
#include <gtest/gtest.h>

#include <set>

#include "webshell/invoke_key.h"

namespace {

TEST(InvokeKey, Draws128RandomBitsAsHex) {
    std::set<std::string> keys;
    for (int i = 0; i < 64; ++i) {
        std::string key = webshell::draw_invoke_key();
        ASSERT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        keys.insert(key);
    }
    // The set drops duplicates, so 64 entries mean that no two draws were equal.
    EXPECT_EQ(keys.size(), 64u);
}

TEST(InvokeKey, MatchesOnlyTheWholeKey) {
    const std::string key = webshell::draw_invoke_key();
    EXPECT_TRUE(webshell::invoke_key_matches(key, key));
    EXPECT_FALSE(webshell::invoke_key_matches(key, key.substr(0, 31)));
    EXPECT_FALSE(webshell::invoke_key_matches(key, key + "0"));
    EXPECT_FALSE(webshell::invoke_key_matches(key, ""));
    EXPECT_FALSE(webshell::invoke_key_matches("", ""));  // no key configured admits nothing
    std::string flipped = key;
    // Changes only the last digit and keeps the length, so a comparison that stops early would be
    // caught.
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    EXPECT_FALSE(webshell::invoke_key_matches(key, flipped));
}

}  // namespace
