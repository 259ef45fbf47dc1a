#include "src/main/command_args.h"

namespace orvek {
namespace {

std::string_view kind_of(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a boolean";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::binary: return "binary data";
        case nlohmann::json::value_t::discarded: return "nothing";
        default: return "a number";
    }
}

std::string mismatch(const nlohmann::json& found, std::string_view expected) {
    return "invalid type: " + std::string(kind_of(found)) + ", expected " + std::string(expected);
}

}  // namespace

std::string CommandArgs::failure(std::string_view key, std::string_view message) const {
    return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(message);
}

std::variant<const nlohmann::json*, std::string> CommandArgs::member(std::string_view key) const {
    if (body_ == nullptr)
        return failure(key, "command " + command_ + " expected a value for key " + std::string(key) +
                                " but the IPC call used a bytes payload");
    if (!body_->is_object()) return static_cast<const nlohmann::json*>(nullptr);
    const auto found = body_->find(key);
    return found == body_->end() ? nullptr : &*found;
}

Decoded<std::string_view> CommandArgs::required_string_view(std::string_view key) const {
    using Result = Decoded<std::string_view>;
    auto looked_up = member(key);
    if (auto* text = std::get_if<std::string>(&looked_up)) return Result::failure(std::move(*text));
    const nlohmann::json* value = std::get<const nlohmann::json*>(looked_up);
    if (value == nullptr)
        return Result::failure(failure(key, "command " + command_ + " missing required key " + std::string(key)));
    if (!value->is_string()) return Result::failure(failure(key, mismatch(*value, "a string")));
    return Result::value(value->get_ref<const std::string&>());
}

Decoded<std::string> CommandArgs::required_string(std::string_view key) const {
    const auto text = required_string_view(key);
    if (!text) return Decoded<std::string>::failure(text.error());
    return Decoded<std::string>::value(std::string(*text));
}

Decoded<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
    using Result = Decoded<std::optional<std::string>>;
    auto looked_up = member(key);
    if (auto* text = std::get_if<std::string>(&looked_up)) return Result::failure(std::move(*text));
    const nlohmann::json* value = std::get<const nlohmann::json*>(looked_up);
    if (value == nullptr || value->is_null()) return Result::value(std::nullopt);
    if (!value->is_string()) return Result::failure(failure(key, mismatch(*value, "a string")));
    return Result::value(value->get<std::string>());
}

Decoded<std::optional<double>> CommandArgs::optional_number(std::string_view key) const {
    using Result = Decoded<std::optional<double>>;
    auto looked_up = member(key);
    if (auto* text = std::get_if<std::string>(&looked_up)) return Result::failure(std::move(*text));
    const nlohmann::json* value = std::get<const nlohmann::json*>(looked_up);
    if (value == nullptr || value->is_null()) return Result::value(std::nullopt);
    if (!value->is_number()) return Result::failure(failure(key, mismatch(*value, "a number")));
    return Result::value(value->get<double>());
}

Decoded<std::optional<std::uint64_t>> CommandArgs::optional_unsigned(std::string_view key) const {
    using Result = Decoded<std::optional<std::uint64_t>>;
    auto looked_up = member(key);
    if (auto* text = std::get_if<std::string>(&looked_up)) return Result::failure(std::move(*text));
    const nlohmann::json* value = std::get<const nlohmann::json*>(looked_up);
    if (value == nullptr || value->is_null()) return Result::value(std::nullopt);
    if (value->is_number_unsigned()) return Result::value(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return Result::failure(failure(key, "invalid value: a negative number, expected a non-negative integer"));
    if (value->is_number_float())
        return Result::failure(failure(key, "invalid type: a fraction, expected a non-negative integer"));
    return Result::failure(failure(key, mismatch(*value, "a non-negative integer")));
}

}  // namespace orvek
