#include <gtest/gtest.h>

#include <string>

#include "shared-signin/src/folder/clock.h"
#include "shared-signin/src/record/shared_record.h"

namespace shared_signin {
namespace {

// Made-up values; assertions on them use EXPECT_TRUE so no token text is ever printed.
const std::string kToken(16, 't');
const std::string kUser = "user_1-A";

TEST(SharedRecordNew, AppliesTheUserIdRule) {
  const struct {
    std::string user_id;
    bool valid;
  } cases[] = {
      {"a", true},
      {std::string(64, 'u'), true},
      {"Az09_-", true},
      {"", false},
      {std::string(65, 'u'), false},
      {"a.b", false},
      {"a b", false},
      {"\xC3\xA9t\xC3\xA9", false},  // a non-ASCII letter
  };
  for (const auto& c : cases) EXPECT_EQ(shared_record_new(c.user_id, kToken).has_value(), c.valid) << c.user_id;
}

TEST(SharedRecordNew, AppliesTheTokenRule) {
  const struct {
    std::string token;
    bool valid;
  } cases[] = {
      {std::string(15, 'x'), false},
      {std::string(16, 'x'), true},
      {std::string(4096, 'x'), true},
      {std::string(4097, 'x'), false},
      {"AZaz09+-./=_~xyz", true},
      {"0123456789abcde ", false},
      {"0123456789abcde%", false},
      {"0123456789abcde,", false},
      {"0123456789abcde\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shared_record_new(kUser, c.token).has_value(), c.valid) << "token of " << c.token.size() << " bytes";
  }
}

TEST(SharedRecordNew, DoesNotTrimAndStampsTheCurrentTime) {
  EXPECT_FALSE(shared_record_new(" " + kUser, kToken));
  EXPECT_FALSE(shared_record_new(kUser, kToken + " "));

  const auto before = now_millis();
  const auto record = shared_record_new(kUser, kToken);
  const auto after = now_millis();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->v(), 1);
  EXPECT_EQ(record->user_id(), kUser);
  EXPECT_TRUE(record->refresh_token() == kToken);
  EXPECT_GE(record->updated_at(), before);
  EXPECT_LE(record->updated_at(), after);
}

TEST(HasBadTokenChar, FlagsAnyByteOutsideTheTokenAlphabet) {
  EXPECT_FALSE(has_bad_token_char(""));
  EXPECT_FALSE(has_bad_token_char("AZaz09+-./=_~"));
  for (const std::string& bad : {std::string("a b"), std::string("a%"), std::string("a,"), std::string("a\t"),
                                 std::string("a\x7f"), std::string("a\xC3\xA9"), std::string("a\0b", 3)}) {
    EXPECT_TRUE(has_bad_token_char(bad));
  }
}

TEST(SharedRecordJson, WritesTheCompactTextAndReadsItBack) {
  const auto record = shared_record_new(kUser, kToken);
  ASSERT_TRUE(record);
  const std::string expected = R"({"v":1,"user_id":")" + kUser + R"(","refresh_token":")" + kToken +
                               R"(","updated_at":)" + std::to_string(record->updated_at()) + "}";
  const std::string text = shared_record_to_json(*record);
  EXPECT_TRUE(text == expected);

  const auto back = shared_record_from_json(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->v(), record->v());
  EXPECT_EQ(back->user_id(), record->user_id());
  EXPECT_TRUE(back->refresh_token() == record->refresh_token());
  EXPECT_EQ(back->updated_at(), record->updated_at());
}

TEST(SharedRecordJson, LongestRecordFitsTheTextBound) {
  const auto record = shared_record_new(std::string(64, 'u'), std::string(4096, 't'));
  ASSERT_TRUE(record);
  EXPECT_LE(shared_record_to_json(*record).size(), 4233u);
}

std::string record_text(const std::string& v, const std::string& tail = R"(,"updated_at":7)") {
  return R"({"v":)" + v + R"(,"user_id":")" + kUser + R"(","refresh_token":")" + kToken + "\"" + tail + "}";
}

TEST(SharedRecordJson, ReadsWhatTheRulesAllow) {
  const struct {
    const char* name;
    std::string text;
    std::int64_t updated_at;
  } cases[] = {
      {"compact", record_text("1"), 7},
      {"no updated_at", record_text("1", ""), 0},
      {"extra members of any kind", record_text("1", R"(,"x":{"a":1,"a":2},"y":[1,2.5,null],"updated_at":7)"), 7},
      {"members in another order",
       R"({"updated_at":-7,"refresh_token":")" + kToken + R"(","user_id":")" + kUser + R"(","v":1})", -7},
      {"pretty-printed",
       "\r\n\t{\n  \"v\" : 1,\n  \"user_id\" : \"" + kUser + "\",\n  \"refresh_token\" : \"" + kToken +
           "\",\n  \"updated_at\" : 7\n}\n ",
       7},
      {"escapes decoded", R"({"v":1,"user_id":"\u0075ser","refresh_token":")" + kToken + R"(\/"})", 0},
      {"lowest updated_at", record_text("1", R"(,"updated_at":-9223372036854775808)"), INT64_MIN},
      {"highest updated_at", record_text("1", R"(,"updated_at":9223372036854775807)"), INT64_MAX},
  };
  for (const auto& c : cases) {
    const auto record = shared_record_from_json(c.text);
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->updated_at(), c.updated_at) << c.name;
  }
}

TEST(SharedRecordJson, RejectsWhatTheRulesForbid) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"v 2", record_text("2")},
      {"v 0", record_text("0")},
      {"v 1.0", record_text("1.0")},
      {"v 1e0", record_text("1e0")},
      {"v as a string", record_text("\"1\"")},
      {"v negative", record_text("-1")},
      {"v above 255", record_text("257")},
      {"v twice", record_text("1", R"(,"v":1)")},
      {"user_id twice", record_text("1", R"(,"user_id":"other")")},
      {"no v", R"({"user_id":")" + kUser + R"(","refresh_token":")" + kToken + R"("})"},
      {"no user_id", R"({"v":1,"refresh_token":")" + kToken + R"("})"},
      {"no refresh_token", R"({"v":1,"user_id":")" + kUser + R"("})"},
      {"user_id a number", R"({"v":1,"user_id":5,"refresh_token":")" + kToken + R"("})"},
      {"updated_at beyond 64 bits", record_text("1", R"(,"updated_at":9223372036854775808)")},
      {"updated_at a fraction", record_text("1", R"(,"updated_at":1.5)")},
      {"updated_at a string", record_text("1", R"(,"updated_at":"7")")},
      {"short token", R"({"v":1,"user_id":")" + kUser + R"(","refresh_token":"short"})"},
      {"escape giving a bad user id", R"({"v":1,"user_id":"a\u002eb","refresh_token":")" + kToken + R"("})"},
      {"empty", ""},
      {"white space only", " \n"},
      {"an array", "[" + record_text("1") + "]"},
      {"trailing text", record_text("1") + " x"},
      {"two objects", record_text("1") + record_text("1")},
      {"byte-order mark", "\xEF\xBB\xBF" + record_text("1")},
      {"a NUL byte after the object", record_text("1") + std::string("\0anything", 9)},
      {"form feed around", "\f" + record_text("1")},
      {"comment", "/* c */" + record_text("1")},
  };
  for (const auto& c : cases) EXPECT_FALSE(shared_record_from_json(c.text)) << c.name;
}

TEST(Clock, MillisSinceEpochRoundsDownAndIsZeroBefore1970) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(millis_since_epoch(epoch), 0);
  EXPECT_EQ(millis_since_epoch(epoch + microseconds(1999)), 1);
  EXPECT_EQ(millis_since_epoch(epoch + seconds(1'700'000'000) + nanoseconds(999'999)), 1'700'000'000'000);
  EXPECT_EQ(millis_since_epoch(epoch - seconds(5)), 0);
  EXPECT_EQ(millis_since_epoch(epoch - nanoseconds(1)), 0);
}

}  // namespace
}  // namespace shared_signin
