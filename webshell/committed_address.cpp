#include "webshell/committed_address.h"

#include "weburl/url.h"

namespace webshell {

namespace {

// A same-document navigation keeps scheme, host and port; any other change of address
// belongs to a new document.
bool same_document_reach(std::string_view committed, std::string_view next) {
    auto a = weburl::parse(committed);
    auto b = weburl::parse(next);
    return a && b && a->scheme() == b->scheme() && a->has_host() == b->has_host() &&
           a->hostname() == b->hostname() && a->port() == b->port();
}

}  // namespace

void CommittedAddress::load_started() { load_pending_ = true; }

void CommittedAddress::redirected() { load_pending_ = true; }

void CommittedAddress::committed(std::string_view uri) {
    address_ = std::string(uri);
    load_pending_ = false;
}

void CommittedAddress::failed_before_commit() { load_pending_ = false; }

void CommittedAddress::uri_changed(std::string_view uri) {
    if (load_pending_) {
        // Back at the committed address: the pending load was dropped without a word
        // (refused by a navigation policy, stopped).
        if (address_ && *address_ == uri) load_pending_ = false;
        return;
    }
    if (address_ && same_document_reach(*address_, uri)) {
        address_ = std::string(uri);
        return;
    }
    // A request made through the web view's API (history, reload) changes the address
    // before its load reports a start.
    load_pending_ = true;
}

}  // namespace webshell
