/*
 * Checks that SemVer::parse splits a version into its numbers and its pre-release and build texts,
 * stored without "-" and "+", and gives an empty result for malformed text.
 */
#include <gtest/gtest.h>

#include "webshell/context.h"

namespace {

TEST(SemVer, ParsesVersionsAndRefusesOthers) {
    auto plain = webshell::SemVer::parse("1.0.0");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->major, 1u);
    EXPECT_EQ(plain->minor, 0u);
    EXPECT_EQ(plain->patch, 0u);
    EXPECT_TRUE(plain->pre_release.empty());
    EXPECT_TRUE(plain->build.empty());

    auto full = webshell::SemVer::parse("2.10.3-rc.1+build-5");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->minor, 10u);
    EXPECT_EQ(full->pre_release, "rc.1");
    EXPECT_EQ(full->build, "build-5");

    // Missing or extra numbers, leading zeros and empty identifiers, as between the dots of
    // "a..b", are all refused.
    for (auto bad : {"", "1", "1.0", "1.0.0.15", "01.0.0", "1.0.x", "1.0.0-", "1.0.0+", "1..0", "-1.0.0", "1.0.0-a..b"})
        EXPECT_FALSE(webshell::SemVer::parse(bad)) << bad;
}

}  // namespace
