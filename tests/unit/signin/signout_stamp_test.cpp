/*
 * Checks how a sign-out stamp is parsed from text and how it is read from the file signed-out-at
 * in a folder. Parsing is tested on strings alone, reading on a fresh temporary folder per test.
 * Both give 0 for input they cannot use, so a caller cannot tell a failure from a stored 0.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared-signin/src/folder/signout_stamp.h"

namespace shared_signin {
namespace {

TEST(ParseStamp, FollowsTheNumberRule) {
  // After trimming, one optional sign and decimal digits must make up the whole text and fit 64
  // bits. 9223372036854775808 is one too large and gives 0 rather than the nearest limit.
  const struct {
    std::string content;
    std::int64_t stamp;
  } cases[] = {
      {" 42\n", 42},
      {"+5", 5},
      {"-5", -5},
      {"\t\r\n1700000000000\xE2\x80\xA8", 1700000000000},  // Unicode line separator trimmed
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"007", 7},
      {"5x", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"+-5", 0},
      {"--5", 0},
      {"9223372036854775808", 0},
      {"-9223372036854775809", 0},
      {"4 2", 0},
      {"0x10", 0},
      {"\xff" "42", 0},  // not UTF-8
      {std::string("42\0", 3), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_stamp(c.content), c.stamp) << '"' << c.content << '"';
}

class StampFolder : public ::testing::Test {
 protected:
  StampFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/signin-stamp-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  ~StampFolder() override { std::filesystem::remove_all(folder_); }
  // The temporary stream closes at the end of the statement, so the content is in the file before
  // the next read.
  void write_stamp(const std::string& content) { std::ofstream(folder_ / "signed-out-at") << content; }
  std::string folder() const { return folder_.string(); }

  std::filesystem::path folder_;
};

TEST_F(StampFolder, ReadsTheFileAndGivesZeroWhenItCannot) {
  EXPECT_EQ(read_signed_out_at(folder()), 0);  // missing
  write_stamp("1700000000123\n");
  EXPECT_EQ(read_signed_out_at(folder()), 1700000000123);
  EXPECT_EQ(read_signed_out_at(folder() + "/"), 1700000000123);
  EXPECT_EQ(read_signed_out_at(folder() + "/missing"), 0);
  EXPECT_EQ(read_signed_out_at((folder_ / "signed-out-at").string()), 0);  // not a directory

  std::filesystem::remove(folder_ / "signed-out-at");
  // On Linux a directory can be opened for reading but not read, so this fails at a later step
  // than a missing file does.
  std::filesystem::create_directory(folder_ / "signed-out-at");  // unreadable as a file
  EXPECT_EQ(read_signed_out_at(folder()), 0);
}

}  // namespace
}  // namespace shared_signin
