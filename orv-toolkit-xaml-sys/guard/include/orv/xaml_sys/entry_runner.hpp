#pragma once
// How an implementation of the C interface defines its entries. Each entry
// presets its failure value, zeroes the outputs it promises to zero, runs its
// body inside the guard and, when the body fails, prints the entry's report
// line and (for presentations) answers "no answer". An implementation names
// its bodies by specialising `Impl::Body<&entry>`; an entry without a
// specialisation has no body in that build and fails as the stub does.
//
// Usage, in one translation unit of the implementation:
//   struct Impl {
//     template <auto Entry> struct Body : entry_runner::Missing {};
//     static OrvXamlPresentCallback present_handler();
//   };
//   template <> struct Impl::Body<&orv_xaml_post> { static int32_t run(...); };
//   ORV_XAML_DEFINE_ENTRIES(Impl)

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "orv/xaml_sys/entry_guard.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::entry_runner {

// The conventional "not implemented" result code.
inline constexpr uint32_t kNotImplemented = 0x80004001u;

// The body of an entry this build does not implement.
struct Missing {
  template <class... A>
  [[noreturn]] static void run(A&&...) {
    throw entry_guard::PlatformError(kNotImplemented, "no native platform in this build");
  }
};

template <class R>
R failure_value(entry_guard::FailureKind kind) {
  using entry_guard::FailureKind;
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (std::is_pointer_v<R>) {
    if constexpr (std::is_same_v<R, char*>) {
      if (kind == FailureKind::empty_text) {
        // Callers free the result like any other text, so it must come from malloc.
        auto* text = static_cast<char*>(std::malloc(1));
        if (text) text[0] = '\0';
        return text;
      }
    }
    return nullptr;
  } else {
    switch (kind) {
      case FailureKind::minus_one: return R(-1);
      case FailureKind::one: return R(1);
      case FailureKind::nine: return R(9);
      default: return R(0);
    }
  }
}

// Outputs the caller must find zeroed after a failure.
template <class T>
void zero_output(T value) {
  if constexpr (std::is_same_v<T, double*> || std::is_same_v<T, int32_t*>) {
    if (value) *value = 0;
  }
}

// Prints the report line of the entries that print one when their body fails.
void report_failure(std::string_view entry, const entry_guard::Failure& failure);

template <class Impl, auto Entry, class R, entry_guard::FailureKind kind, class... A>
R run_entry(std::string_view name, A... args) {
  using entry_guard::Failure;
  using entry_guard::FailureKind;
  using Body = typename Impl::template Body<Entry>;
  if constexpr (kind == FailureKind::zero_outs || kind == FailureKind::null) {
    (zero_output(args), ...);
  }
  // Preset before the body: whatever the body reaches, a failure returns this.
  auto result = [&] {
    if constexpr (std::is_void_v<R>) return 0;
    else return failure_value<R>(kind);
  }();
  entry_guard::run_guarded(
      [&] {
        if constexpr (std::is_void_v<R> || std::is_void_v<decltype(Body::run(args...))>) {
          Body::run(args...);
        } else {
          R value = Body::run(args...);
          if constexpr (kind == FailureKind::empty_text) std::free(result);
          result = value;
        }
      },
      [&](const Failure& failure) {
        report_failure(name, failure);
        if constexpr (kind == FailureKind::answer_none) {
          // Every presentation entry takes its request's context first.
          uint64_t ctx = std::get<0>(std::forward_as_tuple(args...));
          if (auto present = Impl::present_handler()) present(ctx, 0, 0, "");
        }
      });
  if constexpr (!std::is_void_v<R>) return result;
}

}  // namespace orv_toolkit_xaml_sys::entry_runner

#define ORV_XAML_RUNNER_DEFINE_(impl, result, name, failure, ...)                               \
  extern "C" result name(ORV_XAML_MAP(ORV_XAML_PARAM, __VA_ARGS__)) {                          \
    return ::orv_toolkit_xaml_sys::entry_runner::run_entry<                                    \
        impl, &name, result, ::orv_toolkit_xaml_sys::entry_guard::FailureKind::failure>(       \
        #name, ORV_XAML_MAP(ORV_XAML_ARG, __VA_ARGS__));                                       \
  }
#define ORV_XAML_RUNNER_DEFINE0_(impl, result, name, failure)                                   \
  extern "C" result name(void) {                                                               \
    return ::orv_toolkit_xaml_sys::entry_runner::run_entry<                                    \
        impl, &name, result, ::orv_toolkit_xaml_sys::entry_guard::FailureKind::failure>(#name); \
  }

// Defines every entry of the interface for the implementation `impl`; define
// ORV_XAML_IMPL to that type's name before expanding.
#define ORV_XAML_IMPL_DEFINE_(result, name, failure, ...) \
  ORV_XAML_RUNNER_DEFINE_(ORV_XAML_IMPL, result, name, failure, __VA_ARGS__)
#define ORV_XAML_IMPL_DEFINE0_(result, name, failure) \
  ORV_XAML_RUNNER_DEFINE0_(ORV_XAML_IMPL, result, name, failure)
#define ORV_XAML_DEFINE_ENTRIES() ORV_XAML_ENTRIES(ORV_XAML_IMPL_DEFINE_, ORV_XAML_IMPL_DEFINE0_)
