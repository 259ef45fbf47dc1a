#include "webshell/core.h"

namespace webshell {

Reply::Reply(std::shared_ptr<detail::ReplySlot> slot) : slot_(std::move(slot)) {}
Reply::Reply(Reply&&) noexcept = default;

Reply& Reply::operator=(Reply&& other) noexcept {
    if (this != &other) {
        Reply old(std::move(*this));  // an overwritten reply settles like a dropped one
        slot_ = std::move(other.slot_);
    }
    return *this;
}

Reply::~Reply() {
    if (!slot_) return;
    {
        std::lock_guard lock(slot_->mutex);
        if (slot_->answered) return;
        if (slot_->dispatching) {
            slot_->dropped = true;  // the shell answers once the handler returns
            return;
        }
    }
    send(Answer::error(detail::ended_without_answer_text(slot_->command)));
}

bool Reply::answered() const {
    if (!slot_) return true;
    std::lock_guard lock(slot_->mutex);
    return slot_->answered;
}

bool Reply::send(Answer answer) {
    if (!slot_) return false;
    {
        std::lock_guard lock(slot_->mutex);
        if (slot_->answered) return false;
        slot_->answered = true;
    }
    auto core = slot_->core.lock();
    if (!core) return true;
    if (core->on_main_thread()) {
        core->deliver(slot_->id, answer);
    } else {
        // A reply that cannot be posted has nobody left to read it.
        (void)core->queue.post([core, id = slot_->id, answer = std::move(answer)] { core->deliver(id, answer); });
    }
    return true;
}

}  // namespace webshell
