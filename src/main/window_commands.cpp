/*
 * Carries out the page's window commands on worker threads. Each entry point moves its request
 * into a task, which reads the arguments, rejects on the first bad one, and then acts on a window.
 * One task changes the calling window through apply. The other checks an address, settles the
 * label, and either raises the window that has that label or builds a new one. The tasks answer
 * through the request's reply.
 */
#include "src/main/window_commands.h"

#include <utility>

#include "src/main/embedded_assets.h"
#include "src/main/page_scripts.h"
#include "src/main/panel_address.h"
#include "src/main/window_rules.h"

namespace orvek {
namespace {

// Runs `body` on a worker thread. Should the runtime have stopped, the dropped request
// rejects the call by itself.
void run_as_task(webshell::Request& request, void (*body)(webshell::Request&)) {
    // Taken before the request is moved into the lambda, since a moved-from request could no
    // longer supply it. The caller must not use its request after this call.
    const webshell::App app = request.app();
    app.runtime().spawn([request = std::move(request), body]() mutable { body(request); });
}

webshell::Failure apply(const webshell::Window& window, WindowOp op, std::optional<double> width,
                        std::optional<double> height) {
    switch (op) {
        // Fullscreen and maximised states are left first so that the new size applies to a normal
        // window. Centring comes last because it depends on that size.
        case WindowOp::size: {
            const InnerSize size = resized_window_size(width, height);
            // Only the size step counts; the others may fail without failing the call.
            (void)window.set_fullscreen(false);
            (void)window.unmaximize();
            auto failed = window.set_inner_size(size.width, size.height);
            (void)window.center();
            return failed;
        }
        case WindowOp::close: return window.close();
        // The result of show is dropped; focus alone decides whether the call succeeds.
        case WindowOp::front: (void)window.show(); return window.focus();
        case WindowOp::framed: return window.set_decorations(true);
        case WindowOp::frameless: return window.set_decorations(false);
        case WindowOp::maximize: return window.maximize();
        case WindowOp::fullscreen: return window.set_fullscreen(true);
    }
    // Each case above returns, so this is reached only by a value that has no case.
    return std::nullopt;
}

void window_ctl_task(webshell::Request& request) {
    const CommandArgs args = args_of(request);
    const auto op_name = args.required_string("op");
    if (!op_name) return void(request.reply().reject(op_name.error()));
    // Width and height are read for every op, although only the size op uses them, so an
    // unreadable one rejects a call such as maximize too.
    const auto width = args.optional_number("width");
    if (!width) return void(request.reply().reject(width.error()));
    const auto height = args.optional_number("height");
    if (!height) return void(request.reply().reject(height.error()));

    const auto op = parse_window_op(*op_name);
    if (!op) return void(request.reply().reject("orvek_window_ctl: unknown op"));
    if (auto failed = apply(request.window(), *op, *width, *height)) return void(request.reply().reject(failed->text()));
    request.reply().resolve(nullptr);
}

void open_window_task(webshell::Request& request) {
    const CommandArgs args = args_of(request);
    const auto url = args.required_string("url");
    if (!url) return void(request.reply().reject(url.error()));
    const auto width = args.optional_number("width");
    if (!width) return void(request.reply().reject(width.error()));
    const auto height = args.optional_number("height");
    if (!height) return void(request.reply().reject(height.error()));
    const auto label_arg = args.optional_string("label");
    if (!label_arg) return void(request.reply().reject(label_arg.error()));
    const auto title_arg = args.optional_string("title");
    if (!title_arg) return void(request.reply().reject(title_arg.error()));

    // Gives either a refusal text or the accepted address. This comes before the label is looked
    // at, so a refused address does not even raise an existing window.
    auto checked = check_further_window_address(panel_start_address(), *url);
    if (auto* refused = std::get_if<std::string>(&checked)) return void(request.reply().reject(std::move(*refused)));
    auto& address = std::get<FurtherWindowAddress>(checked);

    const std::string label = further_window_label(*label_arg);
    const webshell::App& app = request.app();
    const auto existing = app.window(label);
    // bring_to_front dereferences existing, so the rule may return it only when a window was
    // found. That window keeps its page, size and title; the ones in this call are not applied.
    switch (further_window_label_use(label, existing.has_value())) {
        case LabelUse::bring_to_front:
            (void)existing->show();
            (void)existing->focus();
            return void(request.reply().resolve(nullptr));
        case LabelUse::refuse: return void(request.reply().reject(std::string(kReservedLabelRefused)));
        case LabelUse::build: break;
    }

    const InnerSize size = new_window_size(*width, *height);
    // Only the page member is moved out here; address.panel is still needed for the script below.
    webshell::WindowBuilder builder(label, std::move(address.page));
    builder.title(further_window_title(*title_arg))
        .inner_size(size.width, size.height)
        .focused(true)
        .initialization_script(further_window_script(address.panel.href(), desktop_init_script()));
    auto created = app.create_window(builder);
    // A failed creation rejects with the shell's own text. Once the window exists the call
    // resolves, even if the extra focus request fails.
    if (!created) return void(request.reply().reject(created.error().text()));
    (void)created->focus();
    request.reply().resolve(nullptr);
}

}  // namespace

// Returns once the task is handed over; the page gets its answer later, from the task.
void orvek_window_ctl(webshell::Request& request) { run_as_task(request, window_ctl_task); }

void orvek_open_window(webshell::Request& request) { run_as_task(request, open_window_task); }

}  // namespace orvek
