// WebKit's processes started before the first window needs them.
#pragma once

#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace webshell::detail {

// A hidden web view on an empty document: making it starts the network process and
// loading the document starts a web process, which is otherwise spawned only by a
// window's first load. The first window's view shares that process (a related view).
// Main thread only.
class WarmWebProcess {
public:
    // `host`, when given, is resolved ahead of the first load of one of its pages.
    explicit WarmWebProcess(const std::optional<std::string>& host);
    WarmWebProcess(const WarmWebProcess&) = delete;
    WarmWebProcess& operator=(const WarmWebProcess&) = delete;
    // The process lives on as long as a view that shares it.
    ~WarmWebProcess();

    WebKitWebView* view() const { return view_; }

private:
    WebKitWebView* view_;
};

}  // namespace webshell::detail
