// Closures posted to the main thread, run in posting order by one idle source. Once
// closed (the loop has ended), posting fails and queued closures are dropped unrun.
#pragma once

#include <deque>
#include <mutex>

#include "webshell/error.h"
#include "webshell/unique_function.h"

namespace webshell {

class MainQueue {
public:
    MainQueue() = default;
    ~MainQueue() { close(); }
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    void open();
    void close();
    Failure post(Closure fn);
    bool is_open();

private:
    static int drain_source(void* self);
    bool drain();

    std::mutex mutex_;
    std::deque<Closure> queue_;
    bool open_ = false;
    unsigned source_ = 0;
};

}  // namespace webshell
