/*
 * Answers the shell's built-in commands for the calling window: it records which page handlers
 * listen for which event, the sets that Core::emit_now reads, and reports properties of the window
 * and its web view. The result tells the caller whether the command was known, not whether it
 * succeeded: a rejected call also returns true, and false means no reply was made.
 */
#include "webshell/core_commands.h"

#include <webkit2/webkit2.h>

#include "webshell/core.h"

namespace webshell {

namespace {

using nlohmann::json;
namespace cc = core_command;

// The event name and the page's handler id of a listen or unlisten call.
struct ListenerArgs {
    std::string event;
    std::uint64_t handler;
};

// Accepts a JSON object with a non-empty string and an unsigned integer:
// {"event":"tick","handler":7} passes, while a handler of -1, 1.5 or "7" gives nothing. Each
// iterator is compared with end() before it is read.
std::optional<ListenerArgs> listener_args(const Body& body) {
    if (!body.is_json() || !body.json().is_object()) return std::nullopt;
    auto event = body.json().find("event");
    auto handler = body.json().find("handler");
    if (event == body.json().end() || !event->is_string() || event->get_ref<const std::string&>().empty())
        return std::nullopt;
    if (handler == body.json().end() || !handler->is_number_unsigned()) return std::nullopt;
    return ListenerArgs{event->get<std::string>(), handler->get<std::uint64_t>()};
}

// Sizes and positions are GTK's logical pixels; on a display with scale factor 2 a width of 800
// covers 1600 device pixels. GTK 3 has no getter for full screen, so the caller passes the flag it
// tracks.
json window_query(std::string_view command, GtkWindow* window, WebKitWebView* webview, bool fullscreen) {
    int a = 0, b = 0;
    if (command == cc::kInnerSize) {
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(webview), &area);
        return {{"width", area.width}, {"height", area.height}};
    }
    if (command == cc::kOuterSize) {
        gtk_window_get_size(window, &a, &b);
        return {{"width", a}, {"height", b}};
    }
    if (command == cc::kPosition) {
        gtk_window_get_position(window, &a, &b);
        return {{"x", a}, {"y", b}};
    }
    // The comparison turns GTK's integer gboolean into a bool, so the page gets true or false and
    // not 1 or 0.
    if (command == cc::kIsMaximized) return gtk_window_is_maximized(window) != FALSE;
    if (command == cc::kIsFullscreen) return fullscreen;
    if (command == cc::kIsDecorated) return gtk_window_get_decorated(window) != FALSE;
    if (command == cc::kIsVisible) return gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE;
    if (command == cc::kIsFocused) return gtk_window_is_active(window) != FALSE;
    if (command == cc::kTitle) {
        const char* title = gtk_window_get_title(window);
        // An unset title is a null pointer, from which a std::string must not be built.
        return std::string(title ? title : "");
    }
    if (command == cc::kScaleFactor) return gtk_widget_get_scale_factor(GTK_WIDGET(window));
    if (command == cc::kWebviewSize) {
        GtkAllocation area;
        gtk_widget_get_allocation(GTK_WIDGET(webview), &area);
        return {{"width", area.width}, {"height", area.height}};
    }
    if (command == cc::kWebviewZoom) return webkit_web_view_get_zoom_level(webview);
    // A name added to the list in run_core_command needs its own branch above, or the page is
    // answered with null.
    return json();  // discarded below
}

}  // namespace

bool run_core_command(detail::WindowState& caller, Request& request) {
    const std::string& command = request.command();
    detail::WindowState* state = &caller;

    if (command == cc::kListen || command == cc::kUnlisten) {
        auto args = listener_args(request.body());
        if (!args) {
            request.reply().reject(command + ": expected a non-empty string \"event\" and a numeric \"handler\"");
            return true;
        }
        if (state && state->webview) {
            if (command == cc::kListen) {
                // The first listener creates the event's set; listening twice with one id still
                // leaves a single entry, so the id is delivered once.
                state->event_handlers[args->event].insert(args->handler);
            } else if (auto it = state->event_handlers.find(args->event); it != state->event_handlers.end()) {
                it->second.erase(args->handler);
                // An event without handlers leaves the map, which keeps it from growing with names
                // no longer in use.
                if (it->second.empty()) state->event_handlers.erase(it);
            }
        }
        // Listen hands the handler id back, 7 for 7; unlisten answers null, also when that id was
        // not registered.
        request.reply().resolve(command == cc::kListen ? json(args->handler) : json(nullptr));
        return true;
    }

    for (auto name : {cc::kInnerSize, cc::kOuterSize, cc::kPosition, cc::kIsMaximized, cc::kIsFullscreen,
                      cc::kIsDecorated, cc::kIsVisible, cc::kIsFocused, cc::kTitle, cc::kScaleFactor,
                      cc::kWebviewSize, cc::kWebviewZoom}) {
        if (command != name) continue;
        // The native window may be gone while its state lives on, so this is checked before the
        // GTK calls, which need live widgets.
        if (!state || !state->window) {
            request.reply().reject("the window \"" + request.window().label() + "\" is closed");
        } else {
            request.reply().resolve(window_query(command, GTK_WINDOW(state->window), state->webview, state->fullscreen));
        }
        return true;
    }
    return false;
}

}  // namespace webshell
