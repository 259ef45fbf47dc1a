// Parses every input of urltestdata.json (absolute, without base) with weburl and
// with GLib's g_uri_parse, many times each in the same run, and prints both times
// and their ratio.
#include <glib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "weburl/url.h"

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed parse, which yields no
// GUri, never reaches g_uri_unref.
struct UriUnref {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};

// An unreadable file gives an empty list, which main reports as an error; malformed JSON throws
// instead.
std::vector<std::string> load_inputs() {
    std::ifstream in(std::string(WEBURL_WPT_DIR) + "/urltestdata.json");
    std::vector<std::string> inputs;
    if (!in) return inputs;
    const auto cases = nlohmann::json::parse(in);
    for (const auto& c : cases) {
        // Array entries that are not objects hold no "input" and are skipped.
        if (c.is_object()) inputs.push_back(c["input"].get<std::string>());
    }
    return inputs;
}

// Returns the wall time of the whole run, iterations times inputs, on a clock that never goes
// backwards.
template <typename F>
double seconds(int iterations, const std::vector<std::string>& inputs, F&& parse_one) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) {
        for (const auto& input : inputs) parse_one(input);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    const auto inputs = load_inputs();
    if (inputs.empty()) {
        std::fprintf(stderr, "bench_url_parse: no WPT inputs found\n");
        return 1;
    }
    constexpr int kIterations = 2000;
    // Both runs add to this one count, so the exit code fails only when neither parser accepted
    // anything.
    std::size_t parsed = 0;
    const double weburl_time = seconds(kIterations, inputs, [&](const std::string& input) {
        if (weburl::parse(input)) ++parsed;
    });
    const double guri_time = seconds(kIterations, inputs, [&](const std::string& input) {
        // GLib wants the error pointer null on entry, so it starts afresh for each input.
        GError* raw_error = nullptr;
        std::unique_ptr<GUri, UriUnref> uri(g_uri_parse(input.c_str(), G_URI_FLAGS_NONE, &raw_error));
        // Takes ownership right after the call, so a rejected input leaks no error.
        std::unique_ptr<GError, ErrorFree> error(raw_error);
        if (uri) ++parsed;
    });
    std::printf("inputs: %zu x %d iterations\n", inputs.size(), kIterations);
    std::printf("weburl::parse  %.3f s\n", weburl_time);
    std::printf("g_uri_parse    %.3f s\n", guri_time);
    // For example, 1.5 s against 3.0 s prints 0.50.
    std::printf("ratio weburl/GUri: %.2f (below 1: weburl faster)\n", weburl_time / guri_time);
    return parsed > 0 ? 0 : 1;
}
