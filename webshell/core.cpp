/*
 * Carries a page's script message from WebKit to a command handler and the answer back, sends
 * events into pages, and takes the application down. A message is decoded, checked against the
 * authority table, and given an id under which its WebKit reply waits in `pending`; deliver later
 * takes it out by that id. Pages and replies belong to the main thread, while the window map and
 * the task runtime have a mutex each because other threads reach them.
 */
#include "webshell/core.h"

#include <webkit2/webkit2.h>

#include <cstdio>

#include "webshell/core_commands.h"
#include "webshell/ipc_request.h"

namespace webshell::detail {

namespace {

// Beyond this many withheld replies per page the oldest is let go.
constexpr std::size_t kMaxWithheld = 1024;

// Decodes the message where WebKit handed it over: a large body is copied only once, into
// its decoded value. Something other than a string counts as no text.
DecodeResult decode_message(JSCValue* message, std::string_view invoke_key) {
    if (!jsc_value_is_string(message)) return decode_request(std::nullopt, invoke_key);
    GBytesPtr bytes(jsc_value_to_string_as_bytes(message));
    if (!bytes) return decode_request(std::nullopt, invoke_key);
    gsize size = 0;
    // GLib may give a null pointer for zero bytes; the literal keeps an empty message an empty
    // text, distinct from no text.
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return decode_request(std::string_view(data ? data : "", size), invoke_key);
}

std::string dump(const nlohmann::json& value) {
    // Compact, and invalid UTF-8 becomes the replacement character where the default handler would
    // throw.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void ScriptReplyUnref::operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }

std::string ended_without_answer_text(std::string_view command) {
    return "Command " + std::string(command) + " ended without an answer";
}

Core::Core(Context ctx, std::string key, Builder::Handler h)
    : context(std::move(ctx)), invoke_key(std::move(key)), handler(std::move(h)) {}

Runtime& Core::task_runtime() {
    std::lock_guard lock(runtime_mutex);
    if (!runtime) {
        runtime = std::make_unique<Runtime>();
        if (runtime_closed) runtime->shutdown();  // after the loop: takes nothing more
    }
    return *runtime;
}

// The origin is cached per window and parsed again only when the committed address differs from
// the one it was computed from. An address that does not parse, such as the empty one before the
// first commit, leaves a default origin, neither marked local nor given a remote URL.
const PageOrigin& Core::page_origin(WindowState& state) {
    const auto& address = state.committed.address();
    std::string_view current = address ? std::string_view(*address) : std::string_view();
    if (current != state.origin_uri || state.origin_uri.empty()) {
        state.origin_uri = std::string(current);
        state.origin = PageOrigin{};
        if (auto url = weburl::parse(current)) {
            state.origin.local = url->scheme() == context.config.asset_scheme;
            if (!state.origin.local) state.origin.remote = std::move(*url);
        }
    }
    return state.origin;
}

void Core::deliver(std::uint64_t id, const Answer& answer) {
    auto entry = pending.find(id);
    if (entry == pending.end()) return;
    PendingReply pending_reply = std::move(entry->second);
    // Taken out before answering, so a second answer for the same id finds nothing and is ignored,
    // as is one that comes after shutdown has cleared the map.
    pending.erase(entry);
    if (answer.is_error()) {
        webkit_script_message_reply_return_error_message(pending_reply.reply.get(), answer.error_text().c_str());
    } else {
        std::string text = dump(answer.json());
        // The page receives a string holding JSON text, not a script value: the answer "hi"
        // arrives with its quotes and has to be parsed there.
        GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(
            pending_reply.context.get(), GBytesPtr(g_bytes_new(text.data(), text.size())).get()));
        webkit_script_message_reply_return_value(pending_reply.reply.get(), value.get());
    }
}

void Core::on_message(WindowState& state, JSCValue* message, WebKitScriptMessageReply* reply) {
    // WebKit lends the reply for the length of the signal; this extra reference lets it wait for a
    // later answer.
    ScriptReplyPtr owned_reply(webkit_script_message_reply_ref(reply));
    auto decoded = decode_message(message, invoke_key);

    if (std::holds_alternative<DroppedRequest>(decoded)) {
        std::fprintf(stderr, "webshell: dropped a request from window \"%s\" that lacks this run's invoke key\n",
                     state.label.c_str());
        if (state.withheld.size() >= kMaxWithheld) state.withheld.erase(state.withheld.begin());
        state.withheld.push_back(std::move(owned_reply));
        return;
    }
    if (auto* bad = std::get_if<MalformedRequest>(&decoded)) {
        webkit_script_message_reply_return_error_message(owned_reply.get(), bad->error.c_str());
        return;
    }
    auto& request = std::get<DecodedRequest>(decoded);

    // Judged before a reply slot exists, so a refused command reaches neither the core commands
    // nor the handler.
    if (!context.authority.table.allows(request.command, Caller{state.label, state.label, page_origin(state)})) {
        webkit_script_message_reply_return_error_message(owned_reply.get(), not_allowed_text(request.command).c_str());
        return;
    }

    auto slot = std::make_shared<ReplySlot>();
    slot->core = weak_from_this();
    slot->id = next_reply_id++;
    slot->command = request.command;
    // Entered before the command runs, since deliver drops an answer whose id is not in the map.
    pending.emplace(slot->id, PendingReply{std::move(owned_reply), GObjectPtr<JSCContext>(JSC_CONTEXT(
                                                                       g_object_ref(jsc_value_get_context(message))))});

    std::shared_ptr<WindowState> state_ref;
    {
        // The lock covers the lookup alone and is free again when the handler runs; the shared
        // pointer keeps the state alive should the window leave the map meanwhile.
        std::lock_guard lock(windows_mutex);
        auto it = windows.find(state.label);
        if (it != windows.end()) state_ref = it->second;
    }
    if (!state_ref) return;  // only while the window is torn down; its page is gone

    Request call(request.command, std::move(request.body), Window(shared_from_this(), state_ref),
                 App(shared_from_this()), Reply(slot));
    bool recognised = false;
    // A command with the core prefix never falls through to the application's handler, even when
    // run_core_command does not know it; it then ends as not found.
    if (call.command().starts_with(kCorePrefix)) {
        recognised = run_core_command(*state_ref, call);
    } else if (handler) {
        recognised = handler(std::move(call));
    }

    std::optional<Answer> fallback;
    {
        // Settles who answers. Unrecognised and unanswered gives "not found"; recognised but with
        // its Reply already destroyed gives "ended without an answer"; recognised with the Reply
        // still held gives nothing here, as a task will answer. Setting `answered` under the lock
        // claims the answer, and delivery waits until the lock is released.
        std::lock_guard lock(slot->mutex);
        slot->dispatching = false;
        if (!slot->answered && (!recognised || slot->dropped)) {
            slot->answered = true;
            fallback = Answer::error(recognised ? ended_without_answer_text(slot->command) : not_found_text(slot->command));
        }
    }
    if (fallback) deliver(slot->id, *fallback);
}

void Core::emit_now(std::string_view event, const std::string& data) {
    std::vector<std::shared_ptr<WindowState>> targets;
    {
        std::lock_guard lock(windows_mutex);
        for (auto& [label, state] : windows) targets.push_back(state);
    }
    // Dumping as JSON quotes and escapes the names for the script. With the default global, event
    // "tick", handlers 3 and 7 and data {"n":1}, the page runs
    // window["__WEBSHELL__"].__deliver("tick",[3,7],{"n":1});
    const std::string name = dump(nlohmann::json(std::string(event)));
    const std::string global = dump(nlohmann::json(context.config.api_global));
    for (auto& state : targets) {
        auto handlers = state->event_handlers.find(event);
        if (!state->webview || handlers == state->event_handlers.end() || handlers->second.empty()) continue;
        std::string ids = dump(nlohmann::json(handlers->second));
        std::string script = "window[" + global + "].__deliver(" + name + "," + ids + "," + data + ");";
        webkit_web_view_evaluate_javascript(state->webview, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
    }
}

void Core::shutdown() {
    queue.close();
    warm.reset();
    std::vector<std::shared_ptr<WindowState>> open;
    {
        std::lock_guard lock(windows_mutex);
        // Destroying a widget runs its "destroy" handlers at once, so the windows are copied out
        // first: the map is not being walked or locked meanwhile.
        for (auto& [label, state] : windows) open.push_back(state);
    }
    for (auto& state : open)
        if (state->window) gtk_widget_destroy(state->window);
    pending.clear();
    std::unique_ptr<Runtime> stopping;
    {
        std::lock_guard lock(runtime_mutex);
        runtime_closed = true;
        // Moved out so that the mutex is free while the tasks stop. A task that asks for the
        // runtime now gets a new one, already shut down, instead of blocking.
        stopping = std::move(runtime);
    }
    if (stopping) stopping->shutdown();
    // Tasks that ended during the shutdown may have posted; the queue drops them.
    queue.close();
}

}  // namespace webshell::detail
