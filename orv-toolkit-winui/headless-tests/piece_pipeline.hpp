#pragma once
// Pieces built as the application builds them, on this thread's tree over
// this backend over a fresh real shim, headless: what the shim shows is
// what the whole way from a signal to a native control made of it. The
// shell's state is per thread: make one on a thread of its own.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "headless_fixture.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/spec/renderer.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/ui/test_control.hpp"

namespace orv_toolkit_winui::headless {

// How many seeds a model test runs: all in a plain build, two under the
// sanitizers, which make every turn many times slower; two still take
// every kind of turn through the instrumented pipeline.
constexpr std::uint64_t model_seeds(std::uint64_t plain) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return plain < 2 ? plain : 2;
#else
  return plain;
#endif
}

// Runs a model test once per seed from 1, each seed on a thread of its own
// (a fresh runtime, backend and window), as many as model_seeds(plain) says
// unless MODEL_FIRST_SEED and MODEL_SEEDS name others. Returns how many ran.
template <typename Run>
std::uint64_t for_each_model_seed(std::uint64_t plain, Run run) {
  return orv::testing::for_each_model_seed_on_fresh_thread(1, model_seeds(plain), run);
}

class PiecePipeline {
 public:
  static constexpr double kWidth = 320, kHeight = 480;

  // `renderers` draw the natively rendered pieces; without, they show
  // the placeholder.
  explicit PiecePipeline(orv_spec::RendererMap renderers = {}) {
    fresh_shim();
    auto owned = std::make_unique<WinuiBackend>(std::move(renderers));
    backend_ = owned.get();
    backend_->main_window = orv_xaml_window_new("Orv Travel", int(kWidth), int(kHeight), 0, 0, nullptr);
    EXPECT_NE(backend_->main_window, nullptr);
    backend_->set_event_sink([](std::uint64_t node, orv_core::tree::NativeEvent event, std::uint64_t) {
      orv_core::shell::deliver_native_event(orv_core::tree::NodeId::from_word(node), std::move(event));
    });
    orv_core::shell::set_ui_loop_post(WinuiStart().loop_post());
    orv_core::shell::install_main_poster();
    // Gesture timers (long press, the tap window) are delayed posts.
    orv_core::shell::install_delayed_poster();
    // The backend's own root, as at start-up.
    backend_->root_element = orv_xaml_window_root(backend_->main_window);
    root_view_ = handle_of(backend_->root_element);
    auto tree = std::make_unique<orv_core::tree::Tree>(std::move(owned), root_view_, kWidth, kHeight);
    orv_core::shell::connect_tree_to_shell(*tree);
    root_ = tree->main_root();
    orv_core::shell::install_tree(std::move(tree));
    orv_reactive::Runtime::current().add_turn_end_hook([] { orv_core::shell::tree_layout_if_dirty(); });
    scope_ = orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
  }
  // With the renderers these make, as in `PiecePipeline({&datepicker_renderer})`.
  explicit PiecePipeline(std::initializer_list<orv_spec::RendererEntry> makers)
      : PiecePipeline(orv_spec::renderer_registry_build(std::span(makers.begin(), makers.size()))) {}

  // A tree leaves the views still in it to the end of the process, and a
  // scope's disposal removes no node: the root's content leaves the tree as
  // a parent piece removes a child, the layout pass releases its views, and
  // the root goes as the window closing at the end of a run, unless the
  // run closed the main window already.
  ~PiecePipeline() {
    orv_core::shell::tree_remove(root_);
    scope_.dispose();
    // Gesture timers still pending are delayed posts, which the loop only
    // frees by running them: their time is let pass.
    pass_time();
    if (backend_->root_element != nullptr) backend_->dispose_view(root_view_);
    orv_core::shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
    orv_core::shell::clear_ui_loop_post();
    close_shim();
  }
  PiecePipeline(const PiecePipeline&) = delete;
  PiecePipeline& operator=(const PiecePipeline&) = delete;

  // Builds the piece under the window's root, in the pipeline's scope.
  template <class Piece>
  orv_core::tree::NodeId build(Piece piece) {
    const orv_core::tree::NodeId node =
        orv_reactive::with_scope(scope_, [&] { return orv_pieces::AnyPiece(std::move(piece)).build({root_}); });
    orv_core::shell::tree_layout_now();
    settle();
    return node;
  }

  // Posted work, the window's layout and the events it raised, until quiet.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      shim::loop().advance(std::chrono::milliseconds(0));
      // The run may have closed the main window.
      if (orv_ui::Window* main = shim::window_of(backend_->main_window)) main->update_layout();
      shim::loop().advance(std::chrono::milliseconds(0));
      orv_core::shell::pump_events();
      orv_core::shell::tree_layout_if_dirty();
    }
  }
  // The model test's loop: after the build and after each random change
  // settles, what is shown is checked; the first failure ends the run.
  template <class Step, class Check>
  void run_turns(int turns, Step step, Check check) {
    check("built");
    for (int turn = 0; turn < turns && !::testing::Test::HasFailure(); ++turn) {
      step();
      settle();
      check(fmt::format("turn {}", turn));
    }
  }
  // Time passes, so animations end and the next tap is no double tap.
  void pass_time() {
    orv_ui::test_control::advance_clock(shim::loop(), std::chrono::seconds(1));
    settle();
  }

  orv_ui::Window& window() const { return *shim::window_of(backend_->main_window); }
  WinuiBackend& backend() const { return *backend_; }
  orv_core::tree::NodeId root() const { return root_; }
  orv_reactive::Scope scope() const { return scope_; }
  // The shim's element of a node's native view.
  orv_ui::Element* element(orv_core::tree::NodeId node) const {
    const auto view = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.native_view(node); });
    return view ? shim::element_of(element_of(*view)) : nullptr;
  }
  ElementHandle* handle(orv_core::tree::NodeId node) const {
    const auto view = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.native_view(node); });
    return view ? element_of(*view) : nullptr;
  }

  // A second window opened through the backend, as the shell opens one,
  // and registered under a scope of its own. The pipeline's main window is
  // not registered unless the test does so (`register_main_window`): until
  // then, closing this one closes the last window, which ends the
  // application and leaves the loop running nothing more.
  struct SecondWindow {
    orv_core::tree::NodeId root;
    orv_ui::Window* native;
    orv_reactive::Scope scope;
  };
  SecondWindow open_second_window(double width = 300, double height = 240) {
    orv_core::WindowSpec spec;
    spec.title = "Notes";
    spec.width = width;
    spec.height = height;
    const orv_core::tree::NodeId root =
        orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { return t.open_window(spec, false); }).value();
    const orv_reactive::Scope scope =
        orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    orv_core::windows::register_window(root, std::nullopt, 0, scope, orv_core::windows::NativeWindow{});
    return {root, shim::window_of(backend_->windows.back().window), scope};
  }

  // The first element of the window's content, depth first, laid out at
  // exactly this size.
  orv_ui::Element* element_sized(double width, double height) const {
    orv_ui::Element* found = nullptr;
    const auto walk = [&](const auto& self, orv_ui::Element& e) -> void {
      if (found) return;
      const orv_ui::Size size = e.actual_size();
      if (size.width == width && size.height == height) {
        found = &e;
        return;
      }
      for (const auto& child : e.children()) self(self, *child);
    };
    if (orv_ui::Element* root = window().content()) walk(walk, *root);
    return found;
  }

  // A key pressed and released, and what it set off settled.
  void key(std::uint32_t code, std::uint32_t modifiers = 0) {
    orv_ui::test_control::inject_key(window(), code, true, modifiers);
    orv_ui::test_control::inject_key(window(), code, false, modifiers);
    settle();
  }
  // A click on `e` halfway down, `fraction` of the way across, after time
  // has passed (so it is no double click), and what it set off settled.
  void click(const orv_ui::Element& e, double fraction = 0.5) {
    pass_time();
    const orv_ui::Size size = e.actual_size();
    orv_ui::test_control::click_at(window(), e.transform_to_window().apply({size.width * fraction, size.height / 2}));
    settle();
  }

  // A tap at the centre of `e`, when that is inside the window.
  bool tap(const orv_ui::Element& e) {
    const orv_ui::Size size = e.actual_size();
    const orv_ui::Point centre = e.transform_to_window().apply({size.width / 2, size.height / 2});
    if (centre.y - size.height / 2 < 0 || centre.y + size.height / 2 > kHeight) return false;
    if (centre.x < 0 || centre.x > kWidth) return false;
    orv_ui::test_control::click_at(window(), centre);
    return true;
  }

 private:
  WinuiBackend* backend_ = nullptr;
  orv_core::NativeHandle root_view_{};
  orv_core::tree::NodeId root_;
  orv_reactive::Scope scope_;
};

// The texts of the text blocks under `e`, in tree order, joined by '|'.
inline std::string texts_under(const orv_ui::Element& e) {
  std::string out;
  const auto walk = [&out](const auto& self, const orv_ui::Element& at) -> void {
    if (at.kind() == orv_ui::Kind::text_block) {
      if (!out.empty()) out += '|';
      if (at.runs().empty()) out += at.get_string(orv_ui::Prop::text);
      for (const orv_ui::TextRun& run : at.runs()) out += run.text;
    }
    for (const auto& child : at.children()) self(self, *child);
  };
  walk(walk, e);
  return out;
}

}  // namespace orv_toolkit_winui::headless
