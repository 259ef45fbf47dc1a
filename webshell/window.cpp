/*
 * Builds GTK windows that hold one WebKit web view each and carries out the operations of the
 * Window handle. build_window creates the widgets, connects the signal handlers and starts the
 * first load; from then on the handlers keep the shared WindowState in step with what GTK and
 * WebKit report. Window's operations do not touch the widgets directly but post closures that look
 * at the state when they run. on_destroy clears the state's widget pointers, and those null
 * pointers are how later closures learn that the window has closed.
 */
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "webshell/core.h"

namespace webshell {

namespace {

using detail::WindowState;

// The GTK window's object data that holds its state.
constexpr const char* kStateKey = "webshell-state";

// Rounds to whole pixels within 1 to 1000000: 799.5 gives 800, while 0 and -5 give 1. GTK wants
// positive sizes for a resize and reads -1 as "unset" for a default size.
int logical(double v) { return static_cast<int>(std::lround(std::clamp(v, 1.0, 1.0e6))); }

void notify(WindowState& state, WindowEvent event) {
    // Appending to the list while looping over it could invalidate the iterators. A listener added
    // during an event is first called for the next one.
    auto listeners = state.listeners;  // a listener may add another
    for (auto& listener : listeners) listener(event);
}

// FALSE lets GTK's own focus handling run after this handler; the handlers below return it for the
// same reason.
gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    notify(*static_cast<WindowState*>(data), WindowEvent::focus_gained);
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
    notify(*static_cast<WindowState*>(data), WindowEvent::focus_lost);
    return FALSE;
}

// The flag follows the state that GDK reports, so set_fullscreen leaves it alone and a change made
// through the window manager is seen as well.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    static_cast<WindowState*>(data)->fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

// Once GTK has reported a configure, gtk_window_get_size can be relied on again, so center stops
// using the size that set_inner_size remembered.
gboolean on_configure(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<WindowState*>(data)->requested_size.reset();
    return FALSE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<WindowState*>(data);
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        state->committed.load_started();
        return;
    case WEBKIT_LOAD_REDIRECTED:
        state->committed.redirected();
        return;
    case WEBKIT_LOAD_COMMITTED: {
        const char* uri = webkit_web_view_get_uri(webview);
        state->committed.committed(uri ? uri : "");
        // A new document: the old page's listeners and withheld calls went with it.
        state->event_handlers.clear();
        state->withheld.clear();
        return;
    }
    case WEBKIT_LOAD_FINISHED:
        return;
    }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar*, GError*, gpointer data) {
    // A failure after the commit leaves the new document in place, so only earlier failures are
    // passed on.
    if (event != WEBKIT_LOAD_COMMITTED) static_cast<WindowState*>(data)->committed.failed_before_commit();
    return FALSE;  // WebKit's own handling (its error page) goes on
}

// The uri property also changes without a new document, as when a page calls history.pushState, so
// load-changed alone would miss such addresses.
void on_uri_changed(GObject* webview, GParamSpec*, gpointer data) {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(webview));
    static_cast<WindowState*>(data)->committed.uri_changed(uri ? uri : "");
}

// Loads that the shell asks for: pending from the request on, before WebKit reports
// their start, so the address the request puts on the web view is not taken as the
// committed page's.
void load(WindowState& state, const std::string& uri) {
    // WebKit's own start report calls load_started again through on_load_changed, so one load may
    // announce itself twice.
    state.committed.load_started();
    webkit_web_view_load_uri(state.webview, uri.c_str());
}

// The core is held weakly so that an open window does not keep it alive. The state pointer stays
// valid because the GTK window's object data owns a reference to the state and is freed only with
// the window.
struct MessageContext {
    std::weak_ptr<detail::Core> core;
    WindowState* state;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* ctx = static_cast<MessageContext*>(data);
    // The locked pointer keeps the core alive until on_message returns.
    if (auto core = ctx->core.lock()) core->on_message(*ctx->state, message, reply);
    return TRUE;
}

// Runs while the GTK window is being torn down. Listeners hear of it first, while the web view
// pointer is still set and the label still registered; only then is the state emptied. The state
// itself outlives this call through the reference in the window's object data.
void on_destroy(GtkWidget*, gpointer data) {
    auto* ctx = static_cast<MessageContext*>(data);
    WindowState& state = *ctx->state;
    state.closed = true;
    notify(state, WindowEvent::destroyed);
    if (auto core = ctx->core.lock()) {
        std::lock_guard lock(core->windows_mutex);
        auto it = core->windows.find(state.label);
        // The pointer comparison makes sure that only this window's own entry is erased, not
        // another one under the same label.
        if (it != core->windows.end() && it->second.get() == &state) core->windows.erase(it);
    }
    // The content manager and the web view are reference counted and may outlive the window, so
    // their handlers must not keep pointers to data freed with it. Each call has to name the same
    // data pointer that build_window connected with: the context for the manager, the state for
    // the web view.
    if (state.content) g_signal_handlers_disconnect_by_data(state.content.get(), ctx);
    if (state.webview) g_signal_handlers_disconnect_by_data(state.webview, &state);
    state.listeners.clear();
    state.event_handlers.clear();
    state.withheld.clear();
    state.window = nullptr;
    state.webview = nullptr;
    state.content.reset();
}

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    // The manager takes its own reference, so the one from creation is released right after.
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void clear_finished(GObject* manager, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
    GErrorPtr owned(error);  // a failed clearing is not acted on
}

}  // namespace

// Must run on the GTK thread. Both error returns come before anything is created, so a refused
// label leaves no widget behind and does not use up the warmed process.
Result<Window> detail::Core::build_window(const WindowBuilder& builder) {
    if (builder.label().empty()) return Error("a window label must not be empty");
    {
        // Held for the lookup only: on_destroy takes the same non-recursive mutex, so it must not
        // be held while GTK code runs.
        std::lock_guard lock(windows_mutex);
        if (windows.contains(builder.label()))
            return Error("a window with the label \"" + builder.label() + "\" already exists");
    }
    std::string uri;
    if (auto* url = std::get_if<weburl::Url>(&builder.page())) {
        uri = url->href();
    } else {
        std::string_view path = std::get<AssetPath>(builder.page()).path;
        while (path.starts_with('/')) path.remove_prefix(1);
        uri = context.config.asset_scheme + "://localhost/" + std::string(path);
    }

    auto state = std::make_shared<WindowState>(builder.label());
    state->content.reset(webkit_user_content_manager_new());
    // Scripts run in the order they are added, so the API script has to come before the builder's.
    add_top_frame_script(state->content.get(), api_script);
    for (const auto& source : builder.initialization_scripts()) add_top_frame_script(state->content.get(), source);
    webkit_user_content_manager_register_script_message_handler_with_reply(state->content.get(), kChannelName, nullptr);

    // The window owns the context that its signal handlers receive.
    auto* message_context = new MessageContext{weak_from_this(), state.get()};
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_set_data_full(G_OBJECT(window), "webshell-window", message_context,
                           [](gpointer p) { delete static_cast<MessageContext*>(p); });
    // A heap copy of the shared_ptr lets the GTK window own a share of the state. The raw pointers
    // given to the signal handlers rely on it, and committed_address reads it back.
    g_object_set_data_full(G_OBJECT(window), kStateKey, new std::shared_ptr<WindowState>(state),
                           [](gpointer p) { delete static_cast<std::shared_ptr<WindowState>*>(p); });
    const std::string signal = std::string("script-message-with-reply-received::") + kChannelName;
    g_signal_connect(state->content.get(), signal.c_str(), G_CALLBACK(on_script_message), message_context);

    // The first window takes over the web process that the warm-up started, if any.
    std::unique_ptr<WarmWebProcess> warmed = std::move(warm);
    // The warmed view lives until this function returns, so its process already has a second view
    // by the time the first is destroyed. Later windows find warm empty and pass a null related
    // view.
    auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", state->content.get(),
                                                 "web-context", webkit_web_context_get_default(), "related-view",
                                                 warmed ? warmed->view() : nullptr, nullptr));
    state->window = window;
    state->webview = webview;

    gtk_window_set_application(GTK_WINDOW(window), gtk_app);
    gtk_window_set_title(GTK_WINDOW(window), builder.title().c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), logical(builder.inner_size().width),
                                logical(builder.inner_size().height));
    // The minimum is set on the web view rather than the window; the window cannot shrink below
    // what its child requests.
    if (auto min = builder.min_inner_size())
        gtk_widget_set_size_request(GTK_WIDGET(webview), logical(min->width), logical(min->height));
    gtk_window_set_decorated(GTK_WINDOW(window), builder.decorations());
    gtk_window_set_focus_on_map(GTK_WINDOW(window), builder.focused());
    if (builder.maximized()) gtk_window_maximize(GTK_WINDOW(window));

    // Connected before the window is shown or a load starts, so that the first events are not
    // missed.
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), state.get());
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), state.get());
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), state.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), state.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), message_context);
    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), state.get());
    g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), state.get());
    g_signal_connect(webview, "notify::uri", G_CALLBACK(on_uri_changed), state.get());

    // The container takes over the web view's floating reference; state->webview is a plain
    // pointer that on_destroy clears.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webview));
    // Showing the window does not show its children, so the web view needs its own call.
    gtk_widget_show(GTK_WIDGET(webview));
    if (builder.focused()) gtk_widget_grab_focus(GTK_WIDGET(webview));
    {
        std::lock_guard lock(windows_mutex);
        windows.emplace(state->label, state);
    }
    // A window built invisible still loads its page; show reveals it later.
    if (builder.visible()) gtk_window_present(GTK_WINDOW(window));
    load(*state, uri);
    return Window(shared_from_this(), state);
}

Window::Window(std::shared_ptr<detail::Core> core, std::shared_ptr<detail::WindowState> state)
    : core_(std::move(core)), state_(std::move(state)) {}

const std::string& Window::label() const { return state_->label; }
App Window::app() const { return App(core_); }

namespace {

// Posts `op` for the window; it runs only while the window is open.
template <class Op>
Failure post_op(detail::Core& core, const std::shared_ptr<WindowState>& state, Op op) {
    return core.queue.post([state, op = std::move(op)]() mutable {
        if (state->window) op(*state);
    });
}

GtkWindow* gtk(WindowState& s) { return GTK_WINDOW(s.window); }

}  // namespace

Failure Window::show() const {
    return post_op(*core_, state_, [](WindowState& s) { gtk_widget_show(s.window); });
}

Failure Window::focus() const {
    return post_op(*core_, state_, [](WindowState& s) {
        gtk_window_present(gtk(s));
        gtk_widget_grab_focus(GTK_WIDGET(s.webview));
    });
}

Failure Window::set_inner_size(double width, double height) const {
    return post_op(*core_, state_, [w = logical(width), h = logical(height)](WindowState& s) {
        gtk_window_resize(gtk(s), w, h);
        // A resize takes effect later, and until then gtk_window_get_size may give the old size.
        // The remembered one lets center follow set_inner_size directly.
        s.requested_size = std::pair{w, h};
    });
}

// Places the window in the middle of the monitor's work area, which leaves out panels and docks.
Failure Window::center() const {
    return post_op(*core_, state_, [](WindowState& s) {
        GdkDisplay* display = gtk_widget_get_display(s.window);
        GdkWindow* native = gtk_widget_get_window(s.window);
        // A window not yet realized has no GdkWindow, so the primary monitor is used; where none
        // is marked primary the first one serves, and with no monitor the window stays put.
        GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native)
                                     : gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        int w = 0, h = 0;
        if (s.requested_size) {
            std::tie(w, h) = *s.requested_size;
        } else {
            gtk_window_get_size(gtk(s), &w, &h);
        }
        // With a work area at 0,30 of 1920x1050 and a window of 800x600 this gives x = 560 and y =
        // 30 + 225 = 255. A window larger than the area starts at the area's corner.
        gtk_window_move(gtk(s), area.x + std::max(0, (area.width - w) / 2), area.y + std::max(0, (area.height - h) / 2));
    });
}

Failure Window::maximize() const {
    return post_op(*core_, state_, [](WindowState& s) { gtk_window_maximize(gtk(s)); });
}

Failure Window::unmaximize() const {
    return post_op(*core_, state_, [](WindowState& s) { gtk_window_unmaximize(gtk(s)); });
}

Failure Window::set_fullscreen(bool on) const {
    return post_op(*core_, state_, [on](WindowState& s) {
        if (on) gtk_window_fullscreen(gtk(s));
        else gtk_window_unfullscreen(gtk(s));
    });
}

Failure Window::set_decorations(bool on) const {
    return post_op(*core_, state_, [on](WindowState& s) { gtk_window_set_decorated(gtk(s), on); });
}

Failure Window::close() const {
    // Acts like a close by the user: a delete-event handler can still keep the window open, and
    // on_destroy runs only if it is really destroyed.
    return post_op(*core_, state_, [](WindowState& s) { gtk_window_close(gtk(s)); });
}

Failure Window::navigate(const weburl::Url& url) const {
    // The address is copied at the call, so the caller's Url need not outlive it.
    return post_op(*core_, state_, [href = url.href()](WindowState& s) { load(s, href); });
}

// build_window gives the windows the default web context, so clearing through one window clears
// the data of the others too. A timespan of 0 sets no age limit.
Failure Window::clear_website_data() const {
    return post_op(*core_, state_, [](WindowState& s) {
        WebKitWebContext* context = webkit_web_view_get_context(s.webview);
        WebKitWebsiteDataManager* manager = context ? webkit_web_context_get_website_data_manager(context) : nullptr;
        if (!manager) return;
        webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, clear_finished, nullptr);
    });
}

// The answer has two layers: the outer one fails when the main thread could not be asked, the
// inner one is empty when the window has closed. An open window without a committed document gives
// "".
Result<std::string> Window::url() const {
    auto answer = App(core_).post_and_wait([state = state_]() -> std::optional<std::string> {
        if (!state->webview) return std::nullopt;
        return state->committed.address().value_or("");
    });
    if (!answer) return answer.error();
    if (!*answer) return Error("the window \"" + state_->label + "\" is closed");
    return std::move(**answer);
}

std::optional<std::string> committed_address(WebKitWebView* webview) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(webview));
    const auto* state =
        static_cast<std::shared_ptr<WindowState>*>(g_object_get_data(G_OBJECT(toplevel), kStateKey));
    // The second test refuses a different web view placed inside a shell window, and also one
    // whose window was destroyed, since on_destroy has set the pointer to null.
    if (state == nullptr || (*state)->webview != webview) return std::nullopt;
    return (*state)->committed.address();
}

Failure Window::with_webview(std::function<void(WebKitWebView*)> fn) const {
    return post_op(*core_, state_, [fn = std::move(fn)](WindowState& s) { fn(s.webview); });
}

// The pointer is changed on the main thread without a lock, so it is not even read on another
// thread.
WebKitWebView* Window::webview() const { return core_->on_main_thread() ? state_->webview : nullptr; }

// The listener is added when the closure runs, so it misses events before that; on a window closed
// by then it is never added and gets no destroyed event.
Failure Window::on_event(std::function<void(WindowEvent)> listener) const {
    return post_op(*core_, state_, [listener = std::move(listener)](WindowState& s) { s.listeners.push_back(listener); });
}

}  // namespace webshell
