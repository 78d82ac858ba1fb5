// The coroutine library types under their standard names. The browser build's libc++ (emscripten 3.1.6)
// has them only as <experimental/coroutine>, which its clang 14 accepts for C++20 coroutines too.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
