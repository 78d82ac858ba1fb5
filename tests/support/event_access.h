// Lets tests raise the game's static events from outside their owner classes (in the game only the
// owner may raise). An explicit instantiation may name a private member; GrantRaise stores the pointer.
// Allow each event type once per test file at namespace scope:
//     TEST_ALLOW_RAISE(engine::Event<CoinControl>)
// then raise with test_support::raise(CoinControl::CollectCoin).
#pragma once

#include "engine/event.h"

#include <gtest/gtest.h>
#include <utility>

namespace test_support {

template <class E>
struct RaiseOf;

template <class Owner, class... Args>
struct RaiseOf<engine::Event<Owner, Args...>> {
    using Method = void (engine::Event<Owner, Args...>::*)(Args...);
    static inline Method method = nullptr;
};

template <class E, typename RaiseOf<E>::Method M>
struct GrantRaise {
    static inline const bool granted = (RaiseOf<E>::method = M, true);
};

template <class Owner, class... Args, class... Given>
void raise(engine::Event<Owner, Args...>& event, Given&&... args) {
    const auto method = RaiseOf<engine::Event<Owner, Args...>>::method;
    ASSERT_NE(method, nullptr) << "the test file lacks TEST_ALLOW_RAISE for " << event.name();
    (event.*method)(std::forward<Given>(args)...);
}

} // namespace test_support

#define TEST_ALLOW_RAISE(...) template struct test_support::GrantRaise<__VA_ARGS__, &__VA_ARGS__::raise>;
