// A command call as the handler receives it, and the reply that answers it once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/app.h"
#include "webshell/window.h"

namespace webshell {

namespace detail {
struct ReplySlot;
}

// The argument body of a call: a JSON value (normally an object of named arguments)
// or raw bytes (the page passed an ArrayBuffer or a typed array).
class Body {
public:
    Body() = default;
    explicit Body(nlohmann::json value) : value_(std::move(value)) {}
    explicit Body(std::vector<std::uint8_t> bytes) : value_(std::move(bytes)) {}

    bool is_json() const { return value_.index() == 0; }
    bool is_bytes() const { return value_.index() == 1; }
    const nlohmann::json& json() const { return std::get<0>(value_); }
    std::span<const std::uint8_t> bytes() const { return std::get<1>(value_); }

private:
    std::variant<nlohmann::json, std::vector<std::uint8_t>> value_;
};

// What a command answers: a JSON value resolves the page's promise, an error text
// rejects it.
class Answer {
public:
    static Answer value(nlohmann::json v) { return Answer(std::move(v), false); }
    static Answer null() { return Answer(nlohmann::json(nullptr), false); }
    static Answer error(std::string text) { return Answer(nlohmann::json(std::move(text)), true); }

    bool is_error() const { return error_; }
    const nlohmann::json& json() const { return value_; }           // the value
    std::string error_text() const { return value_.get<std::string>(); }  // is_error() only

private:
    Answer(nlohmann::json v, bool error) : value_(std::move(v)), error_(error) {}
    nlohmann::json value_;
    bool error_;
};

// The one answer to one call. Move-only; usable from any thread; the answer reaches
// the page on the main thread. A second answer is ignored. A reply dropped without an
// answer rejects the call, so no page waits forever on a lost task.
class Reply {
public:
    explicit Reply(std::shared_ptr<detail::ReplySlot> slot);
    Reply(Reply&&) noexcept;
    Reply& operator=(Reply&&) noexcept;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();

    // Each returns false when the call was answered already (nothing is sent then).
    bool send(Answer answer);
    bool resolve(nlohmann::json value) { return send(Answer::value(std::move(value))); }
    bool reject(std::string text) { return send(Answer::error(std::move(text))); }

    bool answered() const;

private:
    std::shared_ptr<detail::ReplySlot> slot_;
};

// One call from a page. The handler owns it; move it into a task to answer later.
class Request {
public:
    Request(std::string command, Body body, Window window, App app, Reply reply)
        : command_(std::move(command)), body_(std::move(body)), window_(std::move(window)),
          app_(std::move(app)), reply_(std::move(reply)) {}
    Request(Request&&) noexcept = default;
    Request& operator=(Request&&) noexcept = default;

    const std::string& command() const { return command_; }
    const Body& body() const { return body_; }
    // The window whose web view made the call (every web view of the shell has one).
    const Window& window() const { return window_; }
    const App& app() const { return app_; }
    template <class T>
    std::shared_ptr<T> state() const { return app_.state<T>(); }

    Reply& reply() { return reply_; }
    Reply take_reply() { return std::move(reply_); }

private:
    std::string command_;
    Body body_;
    Window window_;
    App app_;
    Reply reply_;
};

}  // namespace webshell
