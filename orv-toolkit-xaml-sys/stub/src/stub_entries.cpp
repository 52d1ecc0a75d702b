// The stub build of the shim: there is no native platform behind it, so every
// entry's body fails at once with a platform error. What the caller sees is
// exactly what a real entry gives when its body fails: the preset failure
// value, zeroed outputs where the entry promises them, the entry's report line
// on standard error, and for presentations an answer of "no answer", so an
// awaiting caller is never left hanging.

#include <cstdlib>

#include "orv/xaml_sys/entry_runner.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::stub {
namespace {

// The present handler is the one piece of state the stub keeps: storing a
// callback needs no platform, and failed presentations answer through it.
OrvXamlPresentCallback stored_present_handler = nullptr;

struct Stub {
  // By default the platform is missing; the few entries that need no
  // platform do their work.
  template <auto Entry>
  struct Body : entry_runner::Missing {};
  static OrvXamlPresentCallback present_handler() { return stored_present_handler; }
};

template <>
struct Stub::Body<&orv_xaml_c_string_free> {
  static void run(char* text) { std::free(text); }
};

template <>
struct Stub::Body<&orv_xaml_set_present_handler> {
  static void run(OrvXamlPresentCallback handler) { stored_present_handler = handler; }
};

}  // namespace
}  // namespace orv_toolkit_xaml_sys::stub

#define ORV_XAML_IMPL orv_toolkit_xaml_sys::stub::Stub
ORV_XAML_DEFINE_ENTRIES()
