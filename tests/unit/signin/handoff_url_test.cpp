#include <gtest/gtest.h>

#include <string>

#include "shared-signin/src/net/signin_origin.h"
#include "shared-signin/src/url/handoff_url.h"
#include "weburl/url.h"

namespace shared_signin {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(PctEncode, KeepsUnreservedAndEncodesEverythingElse) {
  const Case cases[] = {
      {"abc-._~XYZ019", "abc-._~XYZ019"},
      {" ", "%20"},
      {"+", "%2B"},
      {"a/b?c=d&e#f", "a%2Fb%3Fc%3Dd%26e%23f"},
      {"\xC3\xA9", "%C3%A9"},
      {"%", "%25"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pct_encode(c.input), c.expected) << c.input;
}

TEST(PctEncode, EncodesEveryByteValue) {
  // Control bytes, NUL and bytes above 0x7F all come out as two upper-case digits.
  EXPECT_EQ(pct_encode(std::string("\0\x1f\x7f\xff", 4)), "%00%1F%7F%FF");
}

TEST(NormalizeNext, ReducesAnyAddressToAPathOnTheOwnOrigin) {
  const Case cases[] = {
      {"https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15", "/app/lumaset?standalone=1&sv=1.0.0.15"},
      {"https://app.orvek.ir", "/"},
      {"https://app.orvek.ir?x=1", "/?x=1"},
      {"https://app.orvek.ir#top", "/#top"},
      {"https://app.orvek.ir:8443/a/b", "/a/b"},
      {"https://user:pw@app.orvek.ir/a", "/a"},
      {"/a/b", "/a/b"},
      {"  /a/b \n", "/a/b"},
      {"\xE2\x80\x83/a/b\xC2\xA0", "/a/b"},  // Unicode spaces count too
      {"?x=1", "/?x=1"},
      {"#frag", "/#frag"},
      {"", "/"},
      {" \t\n ", "/"},
      {"//other-host/x", "/other-host/x"},
      {"https://app.orvek.ir//other-host/x", "/other-host/x"},
      {"///", "/"},
      {"a/b", "/b"},
      {"a", "/"},
      {"x://y://z/w", "/z/w"},
      {"/a?u=x://y/z", "/z"},
      {"mailto:someone", "/"},
      {"/A/%2e%2E/./b\\c?Q=%20#F", "/A/%2e%2E/./b\\c?Q=%20#F"},  // kept byte for byte
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_next(c.input), c.expected) << c.input;
}

// A URL parser reads a backslash as a slash and drops tabs and line breaks, so each of
// these would otherwise name another host once resolved against the sign-in origin.
TEST(NormalizeNext, NeverLeavesTheSigninOriginOnceResolved) {
  const Case cases[] = {
      {"/\\evil.example", "/evil.example"},
      {"\\\\evil.example", "/"},
      {"/\t/evil.example", "/evil.example"},
      {"/\n/evil.example", "/evil.example"},
      {"/\r\\evil.example", "/evil.example"},
      {"//\\/\t\\evil.example/x?y#z", "/evil.example/x?y#z"},
      {"/%5Cevil.example", "/%5Cevil.example"},
      {"https://app.orvek.ir/\\/evil.example/x", "/evil.example/x"},
      {"https://app.orvek.ir/a\\b\t/c", "/a\\b\t/c"},  // past the first segment nothing names a host
  };
  const auto origin = weburl::parse(signin_origin);
  ASSERT_TRUE(origin);
  for (const auto& c : cases) {
    const std::string next = normalize_next(c.input);
    EXPECT_EQ(next, c.expected) << c.input;
    const auto resolved = weburl::parse(next, &*origin);
    ASSERT_TRUE(resolved) << c.input;
    EXPECT_EQ(resolved->origin(), signin_origin) << c.input;
  }
}

TEST(SessionUrl, JoinsOriginTicketAndEncodedNextPath) {
  EXPECT_EQ(session_url("T", "/p?q=1"), std::string(signin_origin) + "/api/sso/session?ticket=T&next=%2Fp%3Fq%3D1");
  EXPECT_EQ(session_url("a+b/c", normalize_next("https://app.orvek.ir/app/lumaset?standalone=1&sv=1.0.0.15")),
            std::string(signin_origin) +
                "/api/sso/session?ticket=a%2Bb%2Fc&next=%2Fapp%2Flumaset%3Fstandalone%3D1%26sv%3D1.0.0.15");
}

TEST(SigninOrigin, IsAnHttpsOriginWithoutPathOrTrailingSlash) {
  EXPECT_TRUE(signin_origin.starts_with("https://"));
  EXPECT_EQ(signin_origin.find('/', 8), std::string_view::npos);
}

}  // namespace
}  // namespace shared_signin
