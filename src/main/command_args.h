// Decoding of a command's keyed arguments. Every body decodes through this one helper,
// so the error texts exist once.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace orvek {

// A decoded value, or the failure reply text of the whole command.
template <class T>
class Decoded {
public:
    static Decoded value(T v) { return Decoded(std::in_place_index<0>, std::move(v)); }
    static Decoded failure(std::string text) { return Decoded(std::in_place_index<1>, std::move(text)); }

    explicit operator bool() const { return state_.index() == 0; }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_); }

private:
    template <std::size_t I, class V>
    Decoded(std::in_place_index_t<I> tag, V&& v) : state_(tag, std::forward<V>(v)) {}
    std::variant<T, std::string> state_;
};

class CommandArgs {
public:
    // A JSON body (normally an object of named arguments).
    CommandArgs(std::string_view command, const nlohmann::json& body) : command_(command), body_(&body) {}
    // A body of raw bytes: every keyed argument fails.
    static CommandArgs raw_bytes(std::string_view command) { return CommandArgs(command); }

    Decoded<std::string> required_string(std::string_view key) const;
    // The same text without a copy; it lives as long as the body does.
    Decoded<std::string_view> required_string_view(std::string_view key) const;
    // Missing or JSON null: absent.
    Decoded<std::optional<std::string>> optional_string(std::string_view key) const;
    Decoded<std::optional<double>> optional_number(std::string_view key) const;
    // A whole number from 0 to 2^64 - 1; negative numbers and fractions fail.
    Decoded<std::optional<std::uint64_t>> optional_unsigned(std::string_view key) const;

private:
    explicit CommandArgs(std::string_view command) : command_(command), body_(nullptr) {}
    // The member under `key`, nullptr when missing; a failure text for a raw body.
    std::variant<const nlohmann::json*, std::string> member(std::string_view key) const;
    std::string failure(std::string_view key, std::string_view message) const;

    std::string command_;
    const nlohmann::json* body_;
};

}  // namespace orvek
