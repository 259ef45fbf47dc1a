// The shared state behind App, Window and Reply handles. Internal to the shell.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "webshell/app.h"
#include "webshell/committed_address.h"
#include "webshell/context.h"
#include "webshell/gobject_ptr.h"
#include "webshell/main_queue.h"
#include "webshell/request.h"
#include "webshell/warm_up.h"

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _JSCContext JSCContext;
typedef struct _JSCValue JSCValue;

namespace webshell::detail {

// The script message channel of every web view (window.webkit.messageHandlers.<name>).
inline constexpr const char* kChannelName = "webshellIpc";

struct ScriptReplyUnref {
    void operator()(WebKitScriptMessageReply* reply) const;
};
using ScriptReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ScriptReplyUnref>;

// Everything but the label and the closed flag is touched on the main thread only.
struct WindowState {
    explicit WindowState(std::string l) : label(std::move(l)) {}

    const std::string label;
    std::atomic<bool> closed{false};

    GtkWidget* window = nullptr;  // owned by GTK until its "destroy"
    WebKitWebView* webview = nullptr;
    GObjectPtr<WebKitUserContentManager> content;
    std::vector<std::function<void(WindowEvent)>> listeners;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> event_handlers;
    // Replies of requests without this run's key: held so they never answer, released
    // with the page.
    std::vector<ScriptReplyPtr> withheld;
    // What calls are judged by: the main frame's committed document, not the address
    // of a load still in progress.
    CommittedAddress committed;
    std::string origin_uri;  // the address `origin` was computed from
    PageOrigin origin;
    bool fullscreen = false;
    std::optional<std::pair<int, int>> requested_size;  // a resize not yet configured
};

struct ReplySlot {
    std::weak_ptr<Core> core;
    std::uint64_t id = 0;
    std::string command;

    std::mutex mutex;
    bool answered = false;
    bool dispatching = true;  // the handler has not returned yet
    bool dropped = false;     // the Reply was destroyed unanswered while dispatching
};

struct PendingReply {
    ScriptReplyPtr reply;
    GObjectPtr<JSCContext> context;
};

struct Core : std::enable_shared_from_this<Core> {
    Core(Context ctx, std::string key, Builder::Handler h);

    Context context;
    const std::string invoke_key;
    Builder::Handler handler;
    std::string api_script;  // composed once with the key; never leaves the top frames
    std::thread::id main_thread;
    MainQueue queue;
    GtkApplication* gtk_app = nullptr;
    // Until the first window is built: the web process that its view takes over.
    std::unique_ptr<WarmWebProcess> warm;
    std::optional<int> exit_code;

    std::mutex windows_mutex;
    std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;

    std::mutex state_mutex;
    std::map<std::type_index, std::shared_ptr<void>> states;

    std::mutex runtime_mutex;
    std::unique_ptr<Runtime> runtime;
    bool runtime_closed = false;

    // Main thread only.
    std::uint64_t next_reply_id = 1;
    std::unordered_map<std::uint64_t, PendingReply> pending;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
    Runtime& task_runtime();

    // Main thread only.
    Result<Window> build_window(const WindowBuilder& builder);
    void on_message(WindowState& state, JSCValue* message, WebKitScriptMessageReply* reply);
    void deliver(std::uint64_t id, const Answer& answer);
    void emit_now(std::string_view event, const std::string& payload);  // payload: JSON text
    const PageOrigin& page_origin(WindowState& state);
    void shutdown();
};

std::string ended_without_answer_text(std::string_view command);

}  // namespace webshell::detail
