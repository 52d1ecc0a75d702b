#pragma once
// Orv Travel started on the native backend over a fresh headless shim, as
// the program starts, for the tests that drive it there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/window.hpp"

namespace orv_travel::testing {

struct HeadlessStart {
  std::string_view suite;  // names the run's own app id and data folder
  const char* locale;
  const char* link;    // ORV_DEEPLINK
  const char* script;  // ORV_AUTODRIVE
};

// The application id a run for `suite` claims its single instance under.
std::string headless_app_id(std::string_view suite);

// Runs the program's start as `start` says and calls `once_run` on the UI
// thread once the autodrive script ran; `once_run` quits the application,
// at once or later.
void run_headless_then(const HeadlessStart& start, std::function<void()> once_run);

using Step = std::function<void()>;

// Runs `steps` from `at` on, one after another on the UI thread. Posted work
// a step sets off (the reactive flush, window messages) runs before the next
// step: each step waits behind a few turns of the loop.
void run_steps(std::shared_ptr<std::vector<Step>> steps, std::size_t at, int turns = 8);

// Runs the program's start as `start` says under the system's `settings`,
// then `steps` one after another; the last one is followed by quit. The
// system's settings are reset afterwards.
void run_steps_then_quit(const HeadlessStart& start, const orv_ui::SystemSettings& settings, std::vector<Step> steps);

// The window the program opened first, on the running shim.
orv_ui::Window& main_window();

// The first element under `e` (itself included) whose name is `id`.
orv_ui::Element* element_named(orv_ui::Element& e, std::string_view id);
// The first shown control under `e` that a screen reader calls `name`.
orv_ui::Element* element_called(orv_ui::Element& e, std::string_view name);

// A mouse press and release at the centre of `e`, delivered at once, then
// the window's layout brought up to date.
void click(orv_ui::Window& window, const orv_ui::Element& e);
// The same in the main window; a missing `e` fails the test.
void click(orv_ui::Element* e);
// A click on the main window's first element named `id`.
void click_id(std::string_view id);

// `e` and every element below it.
std::size_t element_count(const orv_ui::Element& e);

// What a change under the running program must keep, and what it must not
// grow: the focused control, the trip name's text and caret, the elements
// shown (in open popups too), the live reactive nodes and the tree's nodes.
struct KeptState {
  std::string focused, trip_name;
  std::int64_t caret = 0;
  std::size_t elements = 0, reactive_nodes = 0, tree_nodes = 0;
  friend bool operator==(const KeptState&, const KeptState&) = default;
};
// Read from the main window, on the UI thread.
KeptState kept_state();

// Types a name into the trip form's name field and moves the caret five
// characters back, into the name.
void type_into_trip_name();

}  // namespace orv_travel::testing
