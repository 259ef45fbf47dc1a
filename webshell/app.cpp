/*
 * Starts the GTK application, runs its main loop and provides the handle through which application
 * code reaches it. The builder collects the setup step, handler and options; running it checks the
 * configuration, creates the shared core, registers the application and the asset scheme, opens
 * the queue and enters the loop, whose activation calls the setup step. App objects are light
 * handles sharing that core. Their methods either take one of the core's mutexes for a quick
 * lookup or hand a closure to the queue so that it runs on the main thread.
 */
#include "webshell/app.h"

#include <gtk/gtk.h>

#include "embedded/webshell_api.h"
#include "webshell/asset_scheme.h"
#include "webshell/core.h"
#include "webshell/fatal.h"
#include "webshell/invoke_key.h"

namespace webshell {

namespace {

// Gives a quoted and escaped literal that can be pasted into script source, so quotes or
// backslashes in the value cannot end the string early. Invalid UTF-8 makes dump() throw here.
std::string json_text(const std::string& s) { return nlohmann::json(s).dump(); }

// The API script with this run's values bound into its closure.
std::string compose_api_script(const Config& config, const std::string& key) {
    // The embedded source has to be a single function expression: it is wrapped in parentheses and
    // called at once, as (source)("global","key","channel"), and its parameters must follow that
    // order.
    auto source = embedded::webshell_api();
    return "(" + std::string(source.begin(), source.end()) + ")(" + json_text(config.api_global) + "," +
           json_text(key) + "," + json_text(detail::kChannelName) + ");";
}

Failure check_config(const Config& config) {
    const std::string& scheme = config.asset_scheme;
    // The emptiness test comes first so that scheme[0] is read only when it exists. "app+x"
    // passes, while "1app" and "my_app" are refused.
    bool valid = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
    for (char c : scheme) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
    for (const char* reserved : {"http", "https", "file", "about", "data", "blob", "javascript", "ws", "wss"})
        valid = valid && scheme != reserved;
    if (!valid) return Error("the asset scheme \"" + scheme + "\" is not a scheme of its own");
    if (config.api_global.empty()) return Error("the script API needs a global name");
    return std::nullopt;
}

// Lives on the stack of Builder::run() and points at the builder's setup step, so the signal
// handler using it must be disconnected before run() returns.
struct Activation {
    std::shared_ptr<detail::Core> core;
    Builder::Setup* setup;
    bool done = false;
};

void on_activate(GApplication*, gpointer data) {
    auto* activation = static_cast<Activation*>(data);
    // GApplication can emit "activate" more than once; the setup step must run only for the first.
    if (activation->done) return;
    activation->done = true;
    if (*activation->setup) {
        App app(activation->core);
        // A signal handler has no way to return an error to run(), so a failed setup ends the
        // program here.
        if (auto failed = (*activation->setup)(app)) fatal("Failed to setup app: " + failed->text());
    }
}

}  // namespace

const Context& App::context() const { return core_->context; }

Result<Window> App::create_window(const WindowBuilder& builder) const {
    // The builder is captured by reference, which holds only because post_and_wait() does not
    // return before the closure has finished with it.
    auto built = post_and_wait([core = core_, &builder] { return core->build_window(builder); });
    if (!built) return built.error();
    return std::move(*built);
}

std::optional<Window> App::window(std::string_view label) const {
    std::lock_guard lock(core_->windows_mutex);
    auto it = core_->windows.find(label);
    if (it == core_->windows.end()) return std::nullopt;
    return Window(core_, it->second);
}

std::vector<Window> App::windows() const {
    std::lock_guard lock(core_->windows_mutex);
    // A snapshot taken under the lock: windows opened or closed later do not change the returned
    // list.
    std::vector<Window> all;
    for (auto& [label, state] : core_->windows) all.emplace_back(core_, state);
    return all;
}

Failure App::post(Closure fn) const { return core_->queue.post(std::move(fn)); }

bool App::on_main_thread() const { return core_->on_main_thread(); }

// Each pass blocks until the main context has something to dispatch, and the condition is looked
// at only between passes. Whatever makes it true must therefore also wake that context, or the
// wait goes on.
void App::serve_until(const std::function<bool()>& ready) const {
    while (!ready()) g_main_context_iteration(nullptr, TRUE);
}

bool App::loop_open() const { return core_->queue.is_open(); }

Failure App::emit(std::string_view event, const nlohmann::json& payload) const {
    // Invalid UTF-8 in the payload is replaced with U+FFFD; the default error handler would throw
    // instead.
    return emit_text(event, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Kept apart from the overload above because ordered_json preserves the insertion order of keys,
// while json sorts them.
Failure App::emit(std::string_view event, const nlohmann::ordered_json& payload) const {
    return emit_text(event, payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

Failure App::emit_text(std::string_view event, std::string payload) const {
    // On the main thread the event goes out at once, ahead of any still waiting in the queue.
    // Other threads post it, with the name copied because the view may not outlive this call.
    if (core_->on_main_thread()) {
        core_->emit_now(event, payload);
        return std::nullopt;
    }
    return core_->queue.post([core = core_, name = std::string(event), payload = std::move(payload)] {
        core->emit_now(name, payload);
    });
}

Failure App::exit(int code) const {
    // Posted even from the main thread, so the loop ends only when the queue reaches this closure.
    // The code is stored before quitting because run() reads it once the loop has returned.
    return core_->queue.post([core = core_, code] {
        core->exit_code = code;
        g_application_quit(G_APPLICATION(core->gtk_app));
    });
}

bool App::manage_erased(std::type_index type, std::shared_ptr<void> value) const {
    std::lock_guard lock(core_->state_mutex);
    // emplace() keeps an existing value, so the first value of a type stays and a second attempt
    // returns false.
    return core_->states.emplace(type, std::move(value)).second;
}

// Returns shared ownership, so the value stays alive after the lock is released; null when no
// value of that type is managed.
std::shared_ptr<void> App::state_erased(std::type_index type) const {
    std::lock_guard lock(core_->state_mutex);
    auto it = core_->states.find(type);
    return it == core_->states.end() ? nullptr : it->second;
}

Runtime& App::runtime() const { return core_->task_runtime(); }

Builder::Builder() : invoke_key_(draw_invoke_key()) {}

Builder& Builder::setup(Setup step) {
    setup_ = std::move(step);
    return *this;
}

Builder& Builder::invoke_handler(Handler handler) {
    handler_ = std::move(handler);
    return *this;
}

Builder& Builder::toolkit_ready(UniqueFunction<void()> step) {
    toolkit_ready_ = std::move(step);
    return *this;
}

Builder& Builder::warm_up(std::optional<std::string> prefetch_host) {
    warm_up_ = true;
    prefetch_host_ = std::move(prefetch_host);
    return *this;
}

Result<int> Builder::run(Context context) {
    // Checked before GTK is touched, so a bad configuration comes back as an ordinary error,
    // whereas an unusable display is fatal.
    if (auto failed = check_config(context.config)) return *failed;
    if (!gtk_init_check(nullptr, nullptr)) fatal("cannot initialise GTK (is there a display?)");

    auto core = std::make_shared<detail::Core>(std::move(context), invoke_key_, std::move(handler_));
    core->main_thread = std::this_thread::get_id();
    core->api_script = compose_api_script(core->context.config, core->invoke_key);

    // An icon whose byte count does not fit its size is skipped, because the pixbuf would read
    // past the data: 32 by 32 needs exactly 4096 bytes. The factors are widened first so that the
    // product cannot overflow an int.
    if (const auto& icon = core->context.default_icon;
        icon && icon->width > 0 && icon->height > 0 &&
        icon->rgba.size() == static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height) * 4) {
        // g_bytes_new() copies the pixels, so the pixbuf does not depend on the context's buffer.
        GBytesPtr pixels(g_bytes_new(icon->rgba.data(), icon->rgba.size()));
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon->width,
                                                               icon->height, icon->width * 4));
        gtk_window_set_default_icon(pixbuf.get());
    }

    GObjectPtr<GtkApplication> app(gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE));
    // A borrowed pointer: the local above owns the application. It is cleared at the end of run()
    // because App handles may keep the core alive longer.
    core->gtk_app = app.get();
    // Registering runs the application's start-up, which unsets DESKTOP_AUTOSTART_ID: the
    // last environment write of GTK's own start-up, so it comes before the step that may
    // start threads. WebKit's start-up below writes nothing and overlaps those threads.
    if (GError* error = nullptr; !g_application_register(G_APPLICATION(app.get()), nullptr, &error)) {
        GErrorPtr owned(error);
        return Error(std::string("cannot register the application: ") + owned->message);
    }
    // Moved into a local, so the step and whatever it captured are released as soon as it has run.
    if (auto step = std::move(toolkit_ready_)) step();
    detail::register_asset_scheme(core);
    if (warm_up_) core->warm = std::make_unique<detail::WarmWebProcess>(prefetch_host_);

    Activation activation{core, &setup_};
    g_signal_connect(app.get(), "activate", G_CALLBACK(on_activate), &activation);
    // Opened before the loop starts, because activation happens inside g_application_run() and the
    // setup step may already post work.
    core->queue.open();
    int status = g_application_run(G_APPLICATION(app.get()), 0, nullptr);
    core->shutdown();
    g_signal_handlers_disconnect_by_data(app.get(), &activation);
    core->gtk_app = nullptr;
    // A code given to App::exit() takes precedence; without one the status of g_application_run()
    // is returned.
    return core->exit_code.value_or(status);
}

}  // namespace webshell
