// The application: its builder, and the handle that setup steps, handlers and tasks
// use to reach windows, state, the main thread and the task runtime.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/context.h"
#include "webshell/error.h"
#include "webshell/runtime.h"
#include "webshell/unique_function.h"
#include "webshell/window.h"

namespace webshell {

class Request;

// A handle of the running application; cheap to copy, usable from any thread.
class App {
public:
    explicit App(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}

    const Context& context() const;

    // Builds a window and its web view. From another thread the main thread builds it
    // and the caller waits. Fails when the label is taken or the loop is gone.
    Result<Window> create_window(const WindowBuilder& builder) const;
    std::optional<Window> window(std::string_view label) const;
    std::vector<Window> windows() const;

    // Runs `fn` on the main thread later, in posting order; fails once the loop is gone.
    Failure post(Closure fn) const;
    // Runs `fn` on the main thread and waits for its result (at once when called on the
    // main thread); fails once the loop is gone.
    template <class F>
    auto post_and_wait(F fn) const -> Result<std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, bool,
                                                                std::invoke_result_t<F&>>>;
    bool on_main_thread() const;
    // On the main thread, for a setup step that waits for work on another thread: runs
    // the event loop's due work (WebKit's process start-up among it) until `ready()`.
    // The other thread wakes the loop (g_main_context_wakeup) once `ready()` holds.
    void serve_until(const std::function<bool()>& ready) const;

    // Sends `event` with `payload` to every page that listens for it.
    Failure emit(std::string_view event, const nlohmann::json& payload) const;
    // The same, with the payload's keys in the order they were set.
    Failure emit(std::string_view event, const nlohmann::ordered_json& payload) const;

    // Ends the event loop; run() then returns `code`.
    Failure exit(int code) const;

    // Managed state keyed by its type: the first registration wins, later ones are
    // ignored (false).
    template <class T>
    bool manage(std::shared_ptr<T> value) const {
        return manage_erased(typeid(T), std::static_pointer_cast<void>(std::move(value)));
    }
    template <class T>
    bool manage(T value) const {
        return manage(std::make_shared<T>(std::move(value)));
    }
    template <class T>
    std::shared_ptr<T> state() const {
        return std::static_pointer_cast<T>(state_erased(typeid(T)));
    }

    // The task runtime, created on first use.
    Runtime& runtime() const;

private:
    bool loop_open() const;
    Failure emit_text(std::string_view event, std::string payload) const;
    bool manage_erased(std::type_index type, std::shared_ptr<void> value) const;
    std::shared_ptr<void> state_erased(std::type_index type) const;

    std::shared_ptr<detail::Core> core_;
};

class Builder {
public:
    using Setup = UniqueFunction<Failure(App&)>;
    // Returns true when it recognised the command (it has answered, or a task will);
    // false leaves the answer to the shell: "Command {} not found".
    using Handler = std::function<bool(Request)>;

    // Draws this run's invoke key from the system's random source.
    Builder();

    // Called once on the main thread when the loop is ready; an error stops the process
    // with "Failed to setup app: " and the error.
    Builder& setup(Setup step);
    Builder& invoke_handler(Handler handler);
    // Called on the main thread once GTK is initialised and the application's start-up
    // has run, before WebKit starts: the earliest point at which work may start on other
    // threads, as GTK's initialisation and start-up set the locale and write the
    // environment (a getenv racing a write is undefined). Released after.
    Builder& toolkit_ready(UniqueFunction<void()> step);
    // Starts WebKit's network and web processes before the setup step runs, so that the
    // first window's load need not wait for them; `prefetch_host`, when given, is
    // resolved meanwhile. Nothing is loaded from the network.
    Builder& warm_up(std::optional<std::string> prefetch_host);

    // Initialises GTK, runs the loop and returns its exit code: 0 when the last window
    // has closed, or the code given to App::exit. Fails only when the application
    // cannot be built.
    Result<int> run(Context context);

private:
    std::string invoke_key_;
    Setup setup_;
    Handler handler_;
    UniqueFunction<void()> toolkit_ready_;
    bool warm_up_ = false;
    std::optional<std::string> prefetch_host_;
};

template <class F>
auto App::post_and_wait(F fn) const -> Result<std::conditional_t<std::is_void_v<std::invoke_result_t<F&>>, bool,
                                                                 std::invoke_result_t<F&>>> {
    using R = std::invoke_result_t<F&>;
    using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
    auto run_once = [&fn]() -> Value {
        if constexpr (std::is_void_v<R>) {
            fn();
            return true;
        } else {
            return fn();
        }
    };
    if (on_main_thread()) {
        if (!loop_open()) return Error(kLoopGone);
        return Result<Value>(run_once());
    }
    std::promise<Value> promise;
    auto future = promise.get_future();
    if (auto failed = post([&run_once, promise = std::move(promise)]() mutable { promise.set_value(run_once()); }))
        return *failed;
    try {
        return Result<Value>(future.get());
    } catch (const std::future_error&) {
        return Error(kLoopGone);  // dropped unrun: the loop ended first
    }
}

}  // namespace webshell
