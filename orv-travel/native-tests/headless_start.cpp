/*
 * Runs the travel application inside the test process on a headless shim and gives tests the means
 * to drive it. run_headless_then sets up the environment, resets the shim, runs the application
 * and hands control to a callback on the UI thread; run_steps_then_quit builds on it and feeds a
 * list of steps through run_steps, with quit as the last. The click, lookup and kept_state helpers
 * are meant for use inside such a callback or step, while the window exists.
 */
#include "headless_start.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>

#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/testing/runtime_folder.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/travel/app.hpp"
#include "orv/ui/automation.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/test_control.hpp"
#include "orv/xaml_sys/shim_testing.hpp"
#include "support/travel_support.hpp"

namespace orv_travel::testing {

namespace shim = orv_toolkit_xaml_sys::shim::testing;

// The pid keeps test processes that run side by side apart: suite "form" in process 4242 gives
// org.orv.travel.form-test-4242.
std::string headless_app_id(std::string_view suite) {
  return "org.orv.travel." + std::string(suite) + "-test-" + std::to_string(::getpid());
}

void run_headless_then(const HeadlessStart& start, std::function<void()> once_run) {
  // The single-instance socket and lock go with the run: in the shared
  // runtime folder every test process would leave a pair under its own id.
  const orv::testing::TempFolder runtime = orv::testing::runtime_folder(headless_app_id(start.suite));
  orv::testing::ScopedEnv env;
  const std::string name = "orv-travel-" + std::string(start.suite) + "-" + std::to_string(::getpid());
  const std::filesystem::path home = std::filesystem::path(::testing::TempDir()) / name;
  // The program's own settings a developer's shell may hold are not this run's.
  env.unset_all_starting_with("ORV")
      .set("ORV_DISPLAY_DRIVER", "headless")
      .set("XDG_RUNTIME_DIR", runtime.path().string())
      .set("FONTCONFIG_FILE", ORV_UI_FONTS_CONF)
      .set("ORV_IMAGE_ROOT", ORV_TRAVEL_IMAGES)
      .set("ORV_DATA_DIR", home.string())
      .set("ORV_APP_ID", headless_app_id(start.suite))
      .set("ORV_LOCALE", start.locale)
      .set("ORV_LOG", "off")
      .set("ORV_DEEPLINK", start.link)
      .set("ORV_AUTODRIVE", start.script);
  shim::reset();
  orv_toolkit_winui::WinuiStart backend;
  // The claim is this process's own; another instance holding it is a fault here.
  backend.exit_process = [](int) { FAIL() << "another instance held the single-instance claim"; };
  const orv_core::shell::RootView app = app_root_view();
  orv_core::shell::set_app_catalogs(app_catalogs());
  // The callbacks hold app and once_run by reference, so they must have run before this function
  // returns.
  orv_core::shell::run_app(app_config(), backend, [&](orv_core::tree::NodeId parent) {
    app(parent);
    // Scheduled after the script, with its delay: runs once it ran.
    orv_core::shell::main_poster_call(
        [&] { orv_core::shell::app_post_delayed(orv_core::shell::kAutodriveDelayMs, std::move(once_run)); });
  });
  orv_core::shell::set_app_catalogs({});
  shim::reset();
}

void run_steps(std::shared_ptr<std::vector<Step>> steps, std::size_t at, int turns) {
  if (at >= steps->size()) return;
  orv_core::shell::main_poster_call([steps, at, turns] {
    // Each post with turns left only posts again: with 8, eight callbacks count down to 0 and the
    // ninth runs the step.
    if (turns > 0) return run_steps(steps, at, turns - 1);
    (*steps)[at]();
    // Posted only after the step returned, so steps never overlap; past the last one the size
    // check ends the chain.
    run_steps(steps, at + 1);
  });
}

void run_steps_then_quit(const HeadlessStart& start, const orv_ui::SystemSettings& settings, std::vector<Step> steps) {
  orv_ui::test_control::set_system_settings(settings);
  // Quit is a step like the others, so work set off by the last given step gets its turns first.
  steps.push_back([] { orv_core::shell::backend_call([](orv_core::tree::NodeOps& tree) { tree.quit(); }); });
  auto shared = std::make_shared<std::vector<Step>>(std::move(steps));
  run_headless_then(start, [shared] { run_steps(shared, 0); });
  orv_ui::test_control::reset_system_settings();
}

// Valid only while the shim has a main window, as the pointer is dereferenced directly.
orv_ui::Window& main_window() { return *shim::loop().main_window(); }

void click(orv_ui::Window& window, const orv_ui::Element& e) {
  const orv_ui::Size size = e.actual_size();
  orv_ui::PointerInput input{orv_ui::PointerPhase::down, {}};
  // The centre is taken in the element's own coordinates and then mapped to the window's: for an
  // 80 by 30 element that is the point (40, 15).
  input.data.position = e.transform_to_window().apply({size.width / 2, size.height / 2});
  input.data.buttons = 1;
  window.dispatch(input);
  // Reuses the input, so the release lands where the press did even if the press moved the
  // element.
  input.phase = orv_ui::PointerPhase::up;
  input.data.buttons = 0;
  window.dispatch(input);
  window.update_layout();
}

void click(orv_ui::Element* e) {
  // ASSERT_TRUE returns from this function only; the calling step goes on after the failure.
  ASSERT_TRUE(e);
  click(main_window(), *e);
}

void click_id(std::string_view id) { click(element_named(*main_window().content(), id)); }

std::size_t element_count(const orv_ui::Element& e) {
  std::size_t count = 1;
  for (const auto& child : e.children()) count += element_count(*child);
  return count;
}

orv_ui::Element* element_named(orv_ui::Element& e, std::string_view id) {
  if (e.get_string(orv_ui::Prop::name) == id) return &e;
  for (const auto& child : e.children())
    if (orv_ui::Element* found = element_named(*child, id)) return found;
  return nullptr;
}

orv_ui::Element* element_called(orv_ui::Element& e, std::string_view name) {
  // A collapsed element ends the search for its whole subtree; element_named has no such test and
  // finds hidden elements too.
  if (e.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::collapsed) return nullptr;
  if (plain(orv_ui::automation_peer(e).name) == name) return &e;
  for (const auto& child : e.children())
    if (orv_ui::Element* found = element_called(*child, name)) return found;
  return nullptr;
}

KeptState kept_state() {
  orv_ui::Window& window = main_window();
  KeptState k;
  // Without focus or without the field the defaults stay: empty strings and caret 0.
  if (const orv_ui::Element* focused = window.focused()) k.focused = orv_ui::automation_peer(*focused).automation_id;
  if (const orv_ui::Element* field = element_named(*window.content(), "trip_name")) {
    k.trip_name = plain(field->get_string(orv_ui::Prop::text));
    k.caret = field->get_int(orv_ui::Prop::selection_start);
  }
  k.elements = element_count(*window.content());
  for (const orv_ui::Element* popup : window.open_popups()) k.elements += element_count(*popup);
  k.reactive_nodes = orv_reactive::Runtime::current().node_count();
  // The cast to a reference throws std::bad_cast if the backend's tree is of another type.
  orv_core::shell::backend_call(
      [&](orv_core::tree::NodeOps& tree) { k.tree_nodes = dynamic_cast<orv_core::tree::Tree&>(tree).node_count(); });
  return k;
}

void type_into_trip_name() {
  click_id("trip_name");
  main_window().dispatch(orv_ui::TextInput{"Spring in Kyoto"});
  // In an empty field the 15 characters leave the caret at 15, and five presses of Left bring it
  // to 10, just before "Kyoto".
  for (int i = 0; i < 5; ++i) {
    main_window().dispatch(orv_ui::KeyInput{true, {orv_ui::kKeyLeft, false, 0}});
    main_window().dispatch(orv_ui::KeyInput{false, {orv_ui::kKeyLeft, false, 0}});
  }
  main_window().update_layout();
}

}  // namespace orv_travel::testing
