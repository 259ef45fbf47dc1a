// Windows with one web view each, reached by label from any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "webshell/error.h"
#include "weburl/url.h"

typedef struct _WebKitWebView WebKitWebView;

namespace webshell {

class App;

namespace detail {
struct WindowState;
struct Core;
}

enum class WindowEvent { focus_gained, focus_lost, destroyed };

// A handle of a window and its web view; cheap to copy, usable from any thread. Each
// operation is posted to the main thread in call order and fails only when the event
// loop is gone; on a window that has closed meanwhile it does nothing.
class Window {
public:
    Window(std::shared_ptr<detail::Core> core, std::shared_ptr<detail::WindowState> state);

    const std::string& label() const;
    App app() const;

    Failure show() const;
    Failure focus() const;
    Failure set_inner_size(double width, double height) const;  // logical pixels
    Failure center() const;
    Failure maximize() const;
    Failure unmaximize() const;
    Failure set_fullscreen(bool on) const;
    Failure set_decorations(bool on) const;
    Failure close() const;
    Failure navigate(const weburl::Url& url) const;
    // Clears every kind of website data of any age from the web view's data manager;
    // the caller does not wait for the clearing to finish.
    Failure clear_website_data() const;

    // The address of the document committed in the main frame (the one whose calls the
    // access policy judges), "" before the first commit; a load still in progress does
    // not count. From another thread the main thread answers it. Fails when the window
    // is gone or the loop has ended.
    Result<std::string> url() const;

    // Runs `fn` with the native web view on the main thread, after the caller's current
    // main-loop turn; skipped when the window has closed.
    Failure with_webview(std::function<void(WebKitWebView*)> fn) const;
    // The native web view; only on the main thread, null elsewhere or once closed.
    WebKitWebView* webview() const;

    // Receives every event of this window on the main thread, for the window's life.
    Failure on_event(std::function<void(WindowEvent)> listener) const;

    bool operator==(const Window& other) const { return state_ == other.state_; }

private:
    friend struct detail::Core;
    std::shared_ptr<detail::Core> core_;
    std::shared_ptr<detail::WindowState> state_;
};

// The address of the document committed in the main frame of a window's native web view
// (as Window::url gives it), for handlers that receive only the web view; main thread
// only. Nothing before the first commit, or for a web view that is no window's.
std::optional<std::string> committed_address(WebKitWebView* webview);

// What a window shows: an external address, or a path on the application's asset
// scheme ("index.html").
struct AssetPath {
    std::string path;
};
using WindowPage = std::variant<weburl::Url, AssetPath>;

class WindowBuilder {
public:
    WindowBuilder(std::string label, WindowPage page) : label_(std::move(label)), page_(std::move(page)) {}

    WindowBuilder& title(std::string text) { title_ = std::move(text); return *this; }
    WindowBuilder& inner_size(double width, double height) { size_ = {width, height}; return *this; }
    WindowBuilder& min_inner_size(double width, double height) { min_size_ = Size{width, height}; return *this; }
    WindowBuilder& maximized(bool on) { maximized_ = on; return *this; }
    WindowBuilder& visible(bool on) { visible_ = on; return *this; }
    WindowBuilder& focused(bool on) { focused_ = on; return *this; }
    WindowBuilder& decorations(bool on) { decorations_ = on; return *this; }
    // Runs in the top frame of every page at document start, after the shell's API
    // script and before the page's own scripts; never in frames.
    WindowBuilder& initialization_script(std::string source) { scripts_.push_back(std::move(source)); return *this; }

    struct Size {
        double width;
        double height;
    };
    const std::string& label() const { return label_; }
    const WindowPage& page() const { return page_; }
    const std::string& title() const { return title_; }
    Size inner_size() const { return size_; }
    const std::optional<Size>& min_inner_size() const { return min_size_; }
    bool maximized() const { return maximized_; }
    bool visible() const { return visible_; }
    bool focused() const { return focused_; }
    bool decorations() const { return decorations_; }
    const std::vector<std::string>& initialization_scripts() const { return scripts_; }

private:
    std::string label_;
    WindowPage page_;
    std::string title_;
    Size size_{800, 600};
    std::optional<Size> min_size_;
    bool maximized_ = false;
    bool visible_ = true;
    bool focused_ = true;
    bool decorations_ = true;
    std::vector<std::string> scripts_;
};

}  // namespace webshell
