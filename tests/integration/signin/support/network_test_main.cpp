// The main of the tests that send requests: libcurl is set up before any test or thread
// runs, as the program's own main does.
#include <gtest/gtest.h>

#include <cstdio>

#include "shared-signin/src/net/http_library.h"

int main(int argc, char** argv) {
  if (const auto set_up = shared_signin::set_up_http_library(); !set_up) {
    std::fprintf(stderr, "cannot use libcurl: %s\n", set_up.error().c_str());
    return 1;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
