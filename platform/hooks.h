#pragma once
// The one shape of a seam: what a module reaches of a window or a service
// that tests replace. The module declares a hooks struct of std::function
// members, with tie() listing them:
//
//     struct RequestPageHooks {
//         std::function<Form*()> loaded;
//         std::function<Form&()> load;
//         auto tie() { return std::tie(loaded, load); }
//     };
//     RequestPageHooks requestPageHooks();               // the hooks in use
//     void setRequestPageHooks(RequestPageHooks hooks);  // {} restores the program's own
//     using RequestPageHooksGuard = ScopedHooks<RequestPageHooks, requestPageHooks, setRequestPageHooks>;
//
// and keeps them in a HookSlot made from a function giving the program's own
// hooks. A hook left empty in the hooks set keeps the program's own, so
// setting {} restores all of them. Tests set hooks for one scope with the
// guard, which puts back the hooks it found.

#include <functional>
#include <tuple>
#include <utility>

namespace snv {

template <class Hooks>
class HookSlot {
public:
    explicit HookSlot(Hooks (*programHooks)()) : programHooks_(programHooks), hooks_(programHooks()) {}

    // The hooks in use; every member is set.
    const Hooks& get() const { return hooks_; }

    // Uses the given hooks; each one left empty is the program's own.
    void set(Hooks hooks) {
        Hooks own = programHooks_();
        std::apply([&](auto&... given) { std::apply([&](auto&... mine) { (fill(given, mine), ...); }, own.tie()); },
                   hooks.tie());
        hooks_ = std::move(hooks);
    }

private:
    template <class F>
    static void fill(F& given, F& own) {
        if (!given) given = std::move(own);
    }

    Hooks (*programHooks_)();
    Hooks hooks_;
};

// Sets hooks for its lifetime and then puts back those it found.
template <class Hooks, Hooks (*Get)(), void (*Set)(Hooks)>
class ScopedHooks {
public:
    explicit ScopedHooks(Hooks hooks) : saved_(Get()) { Set(std::move(hooks)); }
    ~ScopedHooks() { Set(std::move(saved_)); }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

private:
    Hooks saved_;
};

}  // namespace snv
