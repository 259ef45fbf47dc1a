#include "webshell/json_reader.h"

#include <cstring>
#include <vector>

#include "webshell/json_tokens.h"

namespace webshell {
namespace {

using nlohmann::json;

enum class Step { failed, complete, opened };

// One pass over the text without recursion: the arrays and objects still open are kept
// on a stack of their own, so no nesting depth can exhaust the thread's stack.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    std::optional<json> read() {
        if (!skip_byte_order_mark()) return std::nullopt;
        json root;
        json* slot = &root;  // where the next value goes
        for (;;) {
            const Step step = read_value(*slot);
            if (step == Step::failed) return std::nullopt;
            if (step == Step::complete && !close_finished()) return std::nullopt;
            if (open_.empty()) return peek() == '\0' ? std::optional<json>(std::move(root)) : std::nullopt;
            slot = element_slot(*open_.back());
            if (slot == nullptr) return std::nullopt;
        }
    }

private:
    // Past white space; the byte there, or '\0' at the end: as for nlohmann, a NUL byte
    // where a token may start ends the text.
    char peek() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
        return p_ == end_ ? '\0' : *p_;
    }

    bool skip_byte_order_mark() {
        if (p_ == end_ || *p_ != '\xef') return true;
        if (end_ - p_ < 3 || p_[1] != '\xbb' || p_[2] != '\xbf') return false;
        p_ += 3;
        return true;
    }

    Step literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
            return Step::failed;
        p_ += word.size();
        return Step::complete;
    }

    // A value into `slot`; an array or object with elements is left open on the stack.
    Step read_value(json& slot) {
        switch (peek()) {
            case '{': ++p_; slot = json::object(); return open(slot, '}');
            case '[': ++p_; slot = json::array(); return open(slot, ']');
            case 't': slot = true; return literal("true");
            case 'f': slot = false; return literal("false");
            case 'n': slot = nullptr; return literal("null");
            case '"': {
                ++p_;
                auto text = json_tokens::read_string(p_, end_);
                if (!text) return Step::failed;
                slot = std::move(*text);
                return Step::complete;
            }
            case '-': case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': {
                auto number = json_tokens::read_number(p_, end_);
                if (!number) return Step::failed;
                slot = std::move(*number);
                return Step::complete;
            }
            default: return Step::failed;
        }
    }

    Step open(json& container, char close) {
        if (peek() == close) {
            ++p_;
            return Step::complete;
        }
        open_.push_back(&container);
        return Step::opened;
    }

    // After a complete value: closes the containers that end there, up to one that goes
    // on with a ',' (consumed) or to the root. False on anything else.
    bool close_finished() {
        while (!open_.empty()) {
            const char c = peek();
            if (c == ',') {
                ++p_;
                return true;
            }
            if (c != (open_.back()->is_object() ? '}' : ']')) return false;
            ++p_;
            open_.pop_back();
        }
        return true;
    }

    // The slot of the next element of an open array, or of the next member ("key":) of an
    // open object; nullptr when no key comes.
    json* element_slot(json& container) {
        if (container.is_array()) {
            auto& elements = container.get_ref<json::array_t&>();
            elements.emplace_back();
            return &elements.back();
        }
        if (peek() != '"') return nullptr;
        ++p_;
        auto key = json_tokens::read_string(p_, end_);
        if (!key || peek() != ':') return nullptr;
        ++p_;
        return &container.get_ref<json::object_t&>()[std::move(*key)];  // a later duplicate wins
    }

    const char* p_;
    const char* end_;
    std::vector<json*> open_;  // the arrays and objects being filled, innermost last
};

}  // namespace

std::optional<nlohmann::json> read_json(std::string_view text) { return Reader(text).read(); }

}  // namespace webshell
