// Wiping a window's website data before it shows a page again.
#pragma once

#include "webshell/window.h"
#include "weburl/url.h"

namespace orvek::signin {

// Clears every kind of website data of any age of the window's web view, then navigates
// it to `url` once the clearing has finished (a failed clearing still navigates), so
// the page cannot read the data it is meant to lose. Fails only when the request cannot
// be posted to the event loop; the caller does not wait.
webshell::Failure clear_data_then_navigate(const webshell::Window& window, const weburl::Url& url);

}  // namespace orvek::signin
