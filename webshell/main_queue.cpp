/*
 * Hands closures to the GLib main loop. post appends under the mutex and installs a source when
 * none is pending; drain then runs the closures with the mutex released, so they may post again.
 */
#include "webshell/main_queue.h"

#include <glib.h>

namespace webshell {

void MainQueue::open() {
    std::lock_guard lock(mutex_);
    open_ = true;
}

void MainQueue::close() {
    std::deque<Closure> dropped;
    {
        std::lock_guard lock(mutex_);
        open_ = false;
        dropped.swap(queue_);
        if (source_) g_source_remove(source_);
        source_ = 0;
    }
    // Destroyed outside the lock: a dropped closure may own a reply that posts again.
    dropped.clear();
}

bool MainQueue::is_open() {
    std::lock_guard lock(mutex_);
    return open_;
}

Failure MainQueue::post(Closure fn) {
    std::lock_guard lock(mutex_);
    if (!open_) return Error(kLoopGone);
    queue_.push_back(std::move(fn));
    if (!source_) source_ = g_idle_add_full(G_PRIORITY_DEFAULT, &MainQueue::drain_source, this, nullptr);
    return std::nullopt;
}

int MainQueue::drain_source(void* self) { return static_cast<MainQueue*>(self)->drain() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE; }

bool MainQueue::drain() {
    std::deque<Closure> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    // Closures posted meanwhile go into queue_. While source_ is still set, post adds no second
    // source, and the check below returns true to have drain called again.
    for (auto& fn : batch) fn();
    batch.clear();
    std::lock_guard lock(mutex_);
    if (!queue_.empty() && open_) return true;
    source_ = 0;
    return false;
}

}  // namespace webshell
