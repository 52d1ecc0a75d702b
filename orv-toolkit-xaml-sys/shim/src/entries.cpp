// The entries of the C interface. Each named below has a body here; the
// others fail as the stub's do, with the same values and report lines.

#include <cstdlib>

#include "elements.hpp"
#include "host.hpp"
#include "main_window.hpp"
#include "orv/xaml_sys/entry_runner.hpp"
#include "posting.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

OrvXamlPresentCallback stored_present_handler = nullptr;

struct Shim {
  template <auto Entry>
  struct Body : entry_runner::Missing {};
  static OrvXamlPresentCallback present_handler() { return stored_present_handler; }
};

// Binds an entry to the function that is its body.
template <auto Fn>
struct Calls {
  template <class... A>
  static auto run(A... args) { return Fn(args...); }
};

#define ORV_SHIM_BODY(entry, fn) \
  template <>                    \
  struct Shim::Body<&entry> : Calls<&fn> {}

void free_text(char* text) { std::free(text); }
void store_present_handler(OrvXamlPresentCallback handler) { stored_present_handler = handler; }

void show_window(OrvHostWindow*) {}
void run_loop(OrvHostWindow*) { run(); }
ElementHandle* window_root(OrvHostWindow* window) {
  return window && window->window ? new_handle(window->content_canvas) : nullptr;
}
ElementHandle* window_content(OrvHostWindow* window) {
  return window && window->window ? new_handle(window->root_canvas) : nullptr;
}

ORV_SHIM_BODY(orv_xaml_c_string_free, free_text);
ORV_SHIM_BODY(orv_xaml_set_present_handler, store_present_handler);

// Windows and the loop.
ORV_SHIM_BODY(orv_xaml_window_new, open_main_window);
ORV_SHIM_BODY(orv_xaml_destroy_main_window, destroy_main_window);
ORV_SHIM_BODY(orv_xaml_window_show, show_window);
ORV_SHIM_BODY(orv_xaml_run, run_loop);
ORV_SHIM_BODY(orv_xaml_post, post);
ORV_SHIM_BODY(orv_xaml_post_delayed, post_delayed);
ORV_SHIM_BODY(orv_xaml_post_quit, post_quit);
ORV_SHIM_BODY(orv_xaml_request_frame, request_frame);
ORV_SHIM_BODY(orv_xaml_cancel_frame, cancel_frame);
ORV_SHIM_BODY(orv_xaml_window_content_size, content_size);
ORV_SHIM_BODY(orv_xaml_window_root, window_root);
ORV_SHIM_BODY(orv_xaml_window_content, window_content);

// Elements: tree, common state, destruction.
ORV_SHIM_BODY(orv_xaml_add_child, add_child);
ORV_SHIM_BODY(orv_xaml_remove_child, remove_child);
ORV_SHIM_BODY(orv_xaml_reparent, reparent);
ORV_SHIM_BODY(orv_xaml_destroy_element, destroy_element);
ORV_SHIM_BODY(orv_xaml_set_visible, set_visible);
ORV_SHIM_BODY(orv_xaml_set_enabled, set_enabled);
ORV_SHIM_BODY(orv_xaml_set_name, set_name);
ORV_SHIM_BODY(orv_xaml_set_tooltip, set_tooltip);
ORV_SHIM_BODY(orv_xaml_set_flow_direction, set_flow_direction);
ORV_SHIM_BODY(orv_xaml_set_passthrough, set_passthrough);
ORV_SHIM_BODY(orv_xaml_hit_testable, hit_testable);
ORV_SHIM_BODY(orv_xaml_set_cursor, set_cursor);
ORV_SHIM_BODY(orv_xaml_on_control_loaded, on_control_loaded);
ORV_SHIM_BODY(orv_xaml_control_focus, control_focus);

#undef ORV_SHIM_BODY

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim

#define ORV_XAML_IMPL orv_toolkit_xaml_sys::shim::Shim
ORV_XAML_DEFINE_ENTRIES()
