#pragma once

// libcurl's set-up for the whole process.

#include <string>

#include "shared-signin/src/base/expected.h"

namespace shared_signin {

// Sets libcurl up, and with it OpenSSL, at the first call; every later call answers the
// same. The client calls it before its first handle, so curl_global_init comes before any
// other libcurl call of the process, and a start that sends no request (no record, no
// Secret Service) never pays for OpenSSL's set-up, which touches more than a megabyte of
// its pages. The build takes only a libcurl whose set-up is safe beside other threads.
// Fails, with a text that says why, when the libcurl found at run time lacks what the
// client needs (https, TLS, the options it sets, a thread-safe set-up).
//
// It is never undone: at exit another thread may still be inside a request, and the
// process's end returns all it holds.
const Expected<Success, std::string>& http_library();

}  // namespace shared_signin
