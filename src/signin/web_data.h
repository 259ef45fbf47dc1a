// Wiping a window's website data before it shows a page again.
#pragma once

#include "webshell/window.h"
#include "weburl/url.h"

namespace orvek::signin {

// Takes the window's page down first (its web process ends), so the old document can
// write nothing more; then clears every kind of website data of any age; then loads
// `url` (also when the clearing failed). A window that closes meanwhile ends it. Fails
// only when the request cannot be posted to the event loop; the caller does not wait.
webshell::Failure wipe_and_load(const webshell::Window& window, const weburl::Url& url);

}  // namespace orvek::signin
