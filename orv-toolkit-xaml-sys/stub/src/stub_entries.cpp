// The stub build of the shim: there is no native platform behind it, so every
// entry's body fails at once with a platform error. What the caller sees is
// exactly what a real entry gives when its body fails: the preset failure
// value, zeroed outputs where the entry promises them, the entry's report line
// on standard error, and for presentations an answer of "no answer", so an
// awaiting caller is never left hanging.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "orv/xaml_sys/entry_guard.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::stub {
namespace {

using entry_guard::Failure;
using entry_guard::FailureKind;
using entry_guard::PlatformError;

// The conventional "not implemented" result code.
constexpr uint32_t kNotImplemented = 0x80004001u;

[[noreturn]] void fail_without_platform() {
  throw PlatformError(kNotImplemented, "no native platform in this build");
}

// The present handler is the one piece of state the stub keeps: storing a
// callback needs no platform, and failed presentations answer through it.
OrvXamlPresentCallback present_handler = nullptr;

template <class R>
R failure_value(FailureKind kind) {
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

void report_failure(std::string_view entry, const Failure& failure) {
  namespace g = entry_guard;
  if (entry == "orv_xaml_window_new") {
    g::report(g::window_init_failed(failure), true);
  } else if (entry == "orv_xaml_window_new2") {
    g::report(g::secondary_window_init_failed(), true);
  } else if (entry == "orv_xaml_canvas_bitmap" && failure.code) {
    g::report(g::bitmap_render_failed(failure), false);
  } else if (entry == "orv_xaml_canvas_update" && failure.code) {
    g::report(g::canvas_update_failed(failure), false);
  } else if (entry == "orv_xaml_snapshot_window" && failure.code) {
    g::report(g::capture_threw(failure), true);
  }
}

// The body of an entry. By default the platform is missing; the few entries
// that need no platform do their work.
template <auto Entry>
struct Body {
  template <class... A>
  static void run(A&&...) { fail_without_platform(); }
};

template <>
struct Body<&orv_xaml_c_string_free> {
  static void run(char* text) { std::free(text); }
};

template <>
struct Body<&orv_xaml_set_present_handler> {
  static void run(OrvXamlPresentCallback handler) { present_handler = handler; }
};

template <auto Entry, class R, FailureKind kind, class... A>
R run_entry(std::string_view name, A... args) {
  if constexpr (kind == FailureKind::zero_outs || kind == FailureKind::null) {
    (zero_output(args), ...);
  }
  // Preset before the body: whatever the body reaches, a failure returns this.
  auto result = [&] {
    if constexpr (std::is_void_v<R>) return 0;
    else return failure_value<R>(kind);
  }();
  entry_guard::run_guarded([&] { Body<Entry>::run(args...); },
                           [&](const Failure& failure) {
                             report_failure(name, failure);
                             if constexpr (kind == FailureKind::answer_none) {
                               // Every presentation entry takes its request's context first.
                               uint64_t ctx = std::get<0>(std::forward_as_tuple(args...));
                               if (present_handler) present_handler(ctx, 0, 0, "");
                             }
                           });
  if constexpr (!std::is_void_v<R>) return result;
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::stub

#define ORV_STUB_DEFINE(result, name, failure, ...)                                           \
  extern "C" result name(ORV_XAML_MAP(ORV_XAML_PARAM, __VA_ARGS__)) {                         \
    namespace s = orv_toolkit_xaml_sys::stub;                                                 \
    return s::run_entry<&name, result, orv_toolkit_xaml_sys::entry_guard::FailureKind::failure>(                              \
        #name, ORV_XAML_MAP(ORV_XAML_ARG, __VA_ARGS__));                                      \
  }
#define ORV_STUB_DEFINE0(result, name, failure)                                               \
  extern "C" result name(void) {                                                              \
    namespace s = orv_toolkit_xaml_sys::stub;                                                 \
    return s::run_entry<&name, result, orv_toolkit_xaml_sys::entry_guard::FailureKind::failure>(#name);                       \
  }
ORV_XAML_ENTRIES(ORV_STUB_DEFINE, ORV_STUB_DEFINE0)
