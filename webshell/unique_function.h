// A move-only std::function: closures that own a Request or a promise can be posted.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace webshell {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
public:
    UniqueFunction() = default;
    // UniqueFunction itself is excluded, so copying a non-const lvalue does not compile instead of
    // wrapping one wrapper in another. Invocability is tested on F& because the stored callable is
    // called as an lvalue.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction> &&
                                                std::is_invocable_r_v<R, F&, Args...>>>
    UniqueFunction(F&& fn) : callable_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(fn))) {}

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

    explicit operator bool() const { return callable_ != nullptr; }
    // Needs a callable: a default-constructed or moved-from object holds none, and the pointer is
    // not checked here.
    R operator()(Args... args) { return callable_->call(std::forward<Args>(args)...); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R call(Args... args) = 0;
    };
    template <class F>
    struct Holder final : Base {
        // F is already decayed here, so F&& binds rvalues only; an lvalue callable is copied by
        // the overload below.
        explicit Holder(F&& f) : fn(std::move(f)) {}
        explicit Holder(const F& f) : fn(f) {}
        R call(Args... args) override { return fn(std::forward<Args>(args)...); }
        F fn;
    };
    std::unique_ptr<Base> callable_;
};

using Closure = UniqueFunction<void()>;

}  // namespace webshell
