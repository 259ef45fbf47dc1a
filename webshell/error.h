// Error values of the shell: operations report failure as text, never by throwing.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace webshell {

class Error {
public:
    explicit Error(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The result of an operation that yields nothing: empty on success.
using Failure = std::optional<Error>;

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// Text of the failure reported by every posting operation once the event loop has ended.
inline constexpr const char* kLoopGone = "the event loop is gone";

}  // namespace webshell
