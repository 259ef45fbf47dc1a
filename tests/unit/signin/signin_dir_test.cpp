/*
 * Checks how the shared sign-in folder's path is put together from the environment: a base
 * directory joined to a name that ends in a hash of HOME, or an explicit override used whole. The
 * fixture clears the four variables before each test, so a test starts from the fallback and sets
 * variables one by one. The joining helper is tested alone, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "shared-signin/src/folder/signin_dir.h"

namespace shared_signin {
namespace {

// Sets the variables that choose the folder for one test and puts the old values back.
class SigninDirTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"ORVEK_SIGNIN_DIR", "XDG_RUNTIME_DIR", "TMPDIR", "HOME"};

  SigninDirTest() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied before the unset that follows, which may invalidate the pointer from
      // getenv.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  // Unset and empty are restored as different states: an unset TMPDIR gives /tmp, while an empty
  // one gives the working directory.
  ~SigninDirTest() override {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }
  static void set(const char* name, const char* value) { ::setenv(name, value, 1); }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SigninDirTest, NamesTheFolderAfterHomesHash) {
  set("XDG_RUNTIME_DIR", "/run/user/1000");
  EXPECT_EQ(signin_dir(), "/run/user/1000/orvek-signin-84222325");  // HOME unset
  set("HOME", "/home/user");
  EXPECT_EQ(signin_dir(), "/run/user/1000/orvek-signin-09ba673d");
  set("HOME", "a");
  EXPECT_EQ(signin_dir(), "/run/user/1000/orvek-signin-8601ec8c");
  set("HOME", "");
  EXPECT_EQ(signin_dir(), "/run/user/1000/orvek-signin-84222325");
  set("HOME", "/home/\xff");  // not UTF-8: hashed as if unset
  EXPECT_EQ(signin_dir(), "/run/user/1000/orvek-signin-84222325");
}

TEST_F(SigninDirTest, ChoosesTheBaseByPrecedence) {
  set("HOME", "/home/user");
  const std::string name = "orvek-signin-09ba673d";
  EXPECT_EQ(signin_dir(), "/tmp/" + name);
  set("TMPDIR", "");
  EXPECT_EQ(signin_dir(), name);  // set, though empty: the working directory
  set("TMPDIR", "/var/tmp");
  EXPECT_EQ(signin_dir(), "/var/tmp/" + name);
  set("XDG_RUNTIME_DIR", "");
  // An empty XDG_RUNTIME_DIR is passed over in favour of TMPDIR, unlike an empty TMPDIR, which
  // still counts as set.
  EXPECT_EQ(signin_dir(), "/var/tmp/" + name);
  set("XDG_RUNTIME_DIR", "/run/user/1000/");
  EXPECT_EQ(signin_dir(), "/run/user/1000/" + name);
  set("ORVEK_SIGNIN_DIR", "");
  EXPECT_EQ(signin_dir(), "/run/user/1000/" + name);
  set("ORVEK_SIGNIN_DIR", "/srv/shared sign-in/");
  EXPECT_EQ(signin_dir(), "/srv/shared sign-in/");  // the folder itself, nothing appended
}

TEST(JoinPath, UsesExactlyOneSeparator) {
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  // An empty base adds no separator, or the relative name would turn into a path under the root.
  EXPECT_EQ(join_path("", "b"), "b");
}

}  // namespace
}  // namespace shared_signin
