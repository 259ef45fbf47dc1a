#pragma once

// libcurl's set-up for the whole process.

#include <string>

#include "shared-signin/src/base/expected.h"

namespace shared_signin {

// Sets libcurl up, and with it OpenSSL: once, at the top of main, before any other thread
// starts. libcurl asks that no other thread runs meanwhile, since its set-up calls into
// libraries that are not safe beside other threads; left to itself it would set up on
// whichever thread sends the first request. Fails, with a text that says why, when the
// libcurl found at run time lacks what the client needs (https, TLS, the options it sets).
//
// It is never undone: at exit another thread may still be inside a request, and the
// process's end returns all it holds.
Expected<Success, std::string> set_up_http_library();

}  // namespace shared_signin
