/*
 * Runs manifest::build_app_context on a pthread with an 8 MiB stack and passes the result back
 * through a ContextJob on the caller's own stack. The caller blocks in pthread_join, which keeps
 * the job and the asset array alive while the thread uses them. One set of attributes carries the
 * stack size from the setup to the thread's creation.
 */
#include "src/main/context_thread.h"

#include <pthread.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "manifest/app_context.h"
#include "manifest/identity.h"
#include "src/main/embedded_assets.h"

namespace orvek {
namespace {

struct ContextJob {
    std::span<const manifest::EmbeddedAsset> assets;
    std::optional<webshell::Context> result;
};

void* build_context_thread(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    job->result = manifest::build_app_context(job->assets);
    return nullptr;
}

[[noreturn]] void no_thread() {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::abort();
}

}  // namespace

webshell::Context build_context_on_own_thread() {
    const std::array assets = {manifest::EmbeddedAsset{manifest::kStubPageKey, stub_page_brotli()}};
    ContextJob job{assets, std::nullopt};

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) no_thread();
    const bool sized = pthread_attr_setstacksize(&attributes, kContextThreadStack) == 0;
    pthread_t thread;
    // Not attempted when the size was refused, so the build never runs on a default-sized stack.
    const bool started = sized && pthread_create(&thread, &attributes, build_context_thread, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) no_thread();
    // The join orders the thread's write of result before the read below, so the optional is
    // filled when it is dereferenced.
    pthread_join(thread, nullptr);
    return std::move(*job.result);
}

}  // namespace orvek
