// The address of the document committed in a web view's main frame, followed through
// the web view's load events. The web view's own address runs ahead of it: it takes the
// address of a page being loaded while the old document can still run and call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

class CommittedAddress {
public:
    // A new main-frame load: its address is provisional until it commits.
    void load_started();
    void redirected();
    // The new document is in place; `uri` is the web view's address at that moment.
    void committed(std::string_view uri);
    // The load ended before its document committed: the old one stays.
    void failed_before_commit();
    // The web view's address changed: a same-document navigation of the committed page
    // (history state, fragment), or the first sign of a load that has not reported its
    // start yet.
    void uri_changed(std::string_view uri);

    // Nothing before the first commit.
    const std::optional<std::string>& address() const { return address_; }

private:
    std::optional<std::string> address_;
    bool load_pending_ = false;
};

}  // namespace webshell
