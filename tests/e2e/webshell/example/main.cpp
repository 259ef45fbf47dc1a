// A small program on webshell for its end-to-end tests: its own hosts, labels and
// commands, configured the way a product configures the shell.
//
//   webshell_example [--label LABEL] URL|asset-path
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "embedded/example_index_html.h"
#include "embedded/example_local_js.h"
#include "webshell/app.h"
#include "webshell/request.h"

namespace {

using nlohmann::json;
using webshell::Answer;
using webshell::Request;

constexpr const char* kInitScript =
    "window.__EX_ORDER__ = ['init']; window.__EX_INIT_IN_FRAME__ = window !== window.top;";

std::vector<std::string> example_commands() {
    return {"ex_echo", "ex_empty", "ex_async", "ex_blocking", "ex_mark", "ex_open_window", "ex_emit",
            "ex_exit", "ex_worker_url", "ex_navigate", "ex_twice", "ex_drop", "ex_unknown"};
}

webshell::Context example_context() {
    webshell::Context context;
    context.config.product_name = "webshell example";
    context.config.version = "0.1.0";
    context.config.identifier = "test.webshell.example";
    context.config.api_global = "__EXAMPLE__";
    context.config.asset_scheme = "example";
    context.assets.add("/index.html", embedded::example_index_html());
    context.assets.add("/local.js", embedded::example_local_js());

    webshell::PermissionManifest app{std::string(webshell::kAppManifestKey), {}, {}};
    webshell::Capability capability;
    capability.identifier = "example";
    capability.local = true;
    capability.remote_urls = {"https://app.shell.test", "https://*.shell.test"};
    capability.windows = {"primary", "admitted-*"};
    for (const auto& command : example_commands()) {
        std::string kebab = command;
        for (char& c : kebab)
            if (c == '_') c = '-';
        app.permissions.push_back({"allow-" + kebab, {command}, {}});
        capability.permissions.push_back("allow-" + kebab);
    }
    capability.permissions.push_back(std::string(webshell::kCoreDefault));
    auto authority = webshell::make_authority({std::move(app)}, {capability});
    if (!authority) {
        std::fprintf(stderr, "example: %s\n", authority.error().text().c_str());
        std::exit(1);
    }
    context.authority = std::move(*authority);
    return context;
}

webshell::WindowPage page_for(const std::string& target) {
    if (auto url = weburl::parse(target); url && (url->scheme() == "https" || url->scheme() == "http")) return *url;
    return webshell::AssetPath{target};
}

std::string string_arg(const Request& request, const char* key) {
    const auto& body = request.body();
    if (!body.is_json() || !body.json().is_object()) return "";
    auto it = body.json().find(key);
    return it != body.json().end() && it->is_string() ? it->get<std::string>() : "";
}

json echo_of(const Request& request) {
    if (request.body().is_bytes()) return json{{"bytes", request.body().bytes().size()}};
    return request.body().json();
}

bool handle(Request request) {
    const std::string& command = request.command();
    auto app = request.app();
    if (command == "ex_echo") {
        request.reply().resolve(echo_of(request));
    } else if (command == "ex_empty") {
        request.reply().send(Answer::null());
    } else if (command == "ex_mark") {
        std::printf("mark %s\n", string_arg(request, "mark").c_str());
        std::fflush(stdout);
        request.reply().send(Answer::null());
    } else if (command == "ex_twice") {
        bool first = request.reply().resolve("first");
        bool second = request.reply().reject("second");
        std::printf("twice %d %d\n", first, second);
        std::fflush(stdout);
    } else if (command == "ex_drop") {
        // Recognised, but the request goes without an answer.
    } else if (command == "ex_async") {
        app.runtime().spawn([request = std::move(request)]() mutable {
            if (string_arg(request, "fail") == "throw") throw std::runtime_error("the task failed on purpose");
            request.reply().resolve(echo_of(request));
        });
    } else if (command == "ex_blocking") {
        app.runtime().spawn([request = std::move(request)]() mutable {
            auto job = request.app().runtime().spawn_blocking([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return std::string("from the blocking pool");
            });
            auto result = job.wait();
            if (!result) request.reply().reject(result.error().text());
            else request.reply().resolve(json{{"job", *result}, {"echo", echo_of(request)}});
        });
    } else if (command == "ex_worker_url") {
        app.runtime().spawn([request = std::move(request)]() mutable {
            auto url = request.window().url();
            if (!url) request.reply().reject(url.error().text());
            else request.reply().resolve(*url);
        });
    } else if (command == "ex_navigate") {
        auto url = weburl::parse(string_arg(request, "url"));
        auto failed = url ? request.window().navigate(*url) : webshell::Failure(webshell::Error("bad address"));
        if (failed) request.reply().reject(failed->text());
        else request.reply().send(Answer::null());
    } else if (command == "ex_open_window") {
        app.runtime().spawn([request = std::move(request)]() mutable {
            webshell::WindowBuilder builder(string_arg(request, "label"), page_for(string_arg(request, "url")));
            builder.title(string_arg(request, "label")).inner_size(640, 480).initialization_script(kInitScript);
            auto built = request.app().create_window(builder);
            if (!built) request.reply().reject(built.error().text());
            else request.reply().resolve(built->label());
        });
    } else if (command == "ex_emit") {
        const auto& body = request.body().json();
        auto failed = app.emit(string_arg(request, "event"), body.is_object() && body.contains("payload") ? body["payload"] : json());
        if (failed) request.reply().reject(failed->text());
        else request.reply().send(Answer::null());
    } else if (command == "ex_exit") {
        const auto& body = request.body().json();
        int code = body.is_object() && body.contains("code") && body["code"].is_number_integer() ? body["code"].get<int>() : 0;
        auto failed = app.exit(code);
        if (failed) request.reply().reject(failed->text());
        else request.reply().send(Answer::null());
    } else {
        return false;  // ex_unknown: granted, but no handler knows it
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string label = "primary";
    std::string target;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--label") == 0 && i + 1 < argc) label = argv[++i];
        else target = argv[i];
    }
    if (target.empty()) {
        std::fprintf(stderr, "usage: webshell_example [--label LABEL] URL|asset-path\n");
        return 2;
    }

    std::optional<webshell::App> kept;
    webshell::Builder builder;
    builder.invoke_handler(handle).setup([&](webshell::App& app) -> webshell::Failure {
        kept = app;
        webshell::WindowBuilder window(label, page_for(target));
        window.title("webshell example").inner_size(800, 600).initialization_script(kInitScript);
        auto built = app.create_window(window);
        if (!built) return built.error();
        return std::nullopt;
    });
    auto code = builder.run(example_context());
    if (!code) {
        std::fprintf(stderr, "example: %s\n", code.error().text().c_str());
        return 1;
    }
    // The loop has ended: posting must report that.
    if (kept) {
        auto failed = kept->post([] {});
        std::fprintf(stderr, "example: post after the loop: %s\n", failed ? failed->text().c_str() : "accepted");
        auto waited = kept->post_and_wait([] { return 1; });
        std::fprintf(stderr, "example: post_and_wait after the loop: %s\n", waited ? "accepted" : waited.error().text().c_str());
    }
    return *code;
}
