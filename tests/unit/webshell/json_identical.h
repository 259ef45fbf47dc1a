// Whether two JSON values are the same to the last detail: the same kinds everywhere (an
// unsigned 5 is not a signed 5, 0.0 is not -0.0), equal strings, numbers bit for bit, the
// same members in the same order. It walks without recursion, so any depth will do.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace webshell_test {

inline bool json_identical(const nlohmann::json& a, const nlohmann::json& b) {
    using nlohmann::json;
    std::vector<std::pair<const json*, const json*>> todo{{&a, &b}};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        if (x->type() != y->type()) return false;
        switch (x->type()) {
            case json::value_t::object: {
                const auto& xs = x->get_ref<const json::object_t&>();
                const auto& ys = y->get_ref<const json::object_t&>();
                if (xs.size() != ys.size()) return false;
                for (auto i = xs.begin(), j = ys.begin(); i != xs.end(); ++i, ++j) {
                    if (i->first != j->first) return false;
                    todo.emplace_back(&i->second, &j->second);
                }
                break;
            }
            case json::value_t::array: {
                if (x->size() != y->size()) return false;
                for (std::size_t i = 0; i < x->size(); ++i) todo.emplace_back(&(*x)[i], &(*y)[i]);
                break;
            }
            case json::value_t::number_float:
                if (std::bit_cast<std::uint64_t>(x->get<double>()) != std::bit_cast<std::uint64_t>(y->get<double>()))
                    return false;
                break;
            default:
                if (*x != *y) return false;
        }
    }
    return true;
}

}  // namespace webshell_test
