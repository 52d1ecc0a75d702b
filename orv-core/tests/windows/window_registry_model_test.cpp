// The window registry under random use, kept in step with a plain model of
// the windows: windows opened with a name or none, native or hosted,
// keeping the application alive or auxiliary; close requests (repeated,
// for windows gone), the native close coming back through the loop,
// closes at once, activation and deactivation, raising, states written by
// the application and reported by the native window, and the status item's
// quit, under each keep-running policy. After every step the registry's
// windows in order, the key window, the lookups by name, the close and
// raise requests, the states sent to the native windows and the end of
// the application are the model's.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/ui_loop.hpp"
#include "support/deliver_event.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::windows {
namespace {

// Keeps the states the registry sends to native windows.
class StateBackend final : public orv::testing::FakeBackend {
 public:
  // A change of view 7 to state 2 is kept as "7 2", the text settle() predicts. The base class
  // still gets the update, so the fake's own records stay complete.
  void apply_window_update(NativeHandle view, const WindowUpdate& update) override {
    if (const auto* change = update.get_if<WindowChange>())
      if (const auto* state = std::get_if<StateChange>(change)) states.push_back(fmt::format("{} {}", view, int(state->state)));
    FakeBackend::apply_window_update(view, update);
  }
  std::vector<std::string> states;
};

orv_reactive::Scope fresh_scope() {
  return orv_reactive::with_scope(orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
}

// Applies each random action to plain vectors and to the real registry, then compares the two. A
// turn is step(), settle(), check(), in that order. The expected_ members grow over the whole run,
// because the backend's call lists are never cleared here.
class WindowRegistryModel {
 public:
  WindowRegistryModel(std::uint64_t seed, orv::testing::UiLoop& loop) : random_(seed), loop_(loop) {
    // The tree takes ownership of the backend, so the raw pointer is kept before the move. It is
    // good only while that tree is installed.
    auto owned = std::make_unique<StateBackend>();
    backend_ = owned.get();
    const NativeHandle view = backend_->make_root_view();
    auto tree = std::make_unique<tree::Tree>(std::move(owned), view, 1040, 860);
    shell::connect_tree_to_shell(*tree);
    const NodeId main = tree->main_root();
    shell::install_tree(std::move(tree));
    shell::set_backend_event_source([b = backend_] { return b->take_events(); });
    install_window_config(orv_spec::app_config_default());
    const status::KeepRunning policies[] = {status::KeepRunning::Auto, status::KeepRunning::Always,
                                            status::KeepRunning::Never};
    policy_ = policies[pick(3)];
    // One policy is drawn per seed and holds for the whole run.
    status::set_keep_running_policy(policy_);
    lifecycle::on_lifecycle(lifecycle::LifecyclePhase::WillTerminate, [this] { ++terminated_; });
    register_main_window(main, fresh_scope());
    main_ = main;
    // The main window enters the model native, unnamed, not auxiliary and key, which are the
    // defaults of Window.
    add({.root = main, .view = *shell::backend_call([&](tree::NodeOps& t) { return t.native_view(main); })});
    ever_.push_back(main);
    native_.push_back(main);
    settle();
  }
  ~WindowRegistryModel() {
    // The event source holds the backend pointer, so it is detached before the tree that owns the
    // backend goes.
    shell::set_backend_event_source({});
    if (shell::tree_installed()) shell::install_tree(std::unique_ptr<tree::Tree>());
  }

  void run(int steps) {
    // Stops at the first failure: once the model and the registry differ, later steps would only
    // report the same difference again.
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string what = step();
      settle();
      check(fmt::format("{} at step {}", what, i));
    }
  }

 private:
  // state is the value the application sees, applied the one at the last settle(), native the last
  // one reported. A report of 1 sets state and native alike, so nothing is sent; writing 3
  // afterwards differs from native, and one line is expected.
  struct Window {
    NodeId root;
    NativeHandle view = 0;
    std::optional<std::string> name;
    bool hosted = false, auxiliary = false, key = true, closing = false;
    WindowState state = WindowState::Normal, applied = WindowState::Normal, native = WindowState::Normal;
  };

  // Every random choice comes from this one engine, so a seed replays its run. Adding or
  // reordering a draw changes all later steps of every seed.
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  // Gives nullptr for a window that is closed. The pointer leads into windows_, so it must not be
  // used after add() or close().
  Window* find(NodeId root) {
    const auto it = std::ranges::find(windows_, root, &Window::root);
    return it == windows_.end() ? nullptr : &*it;
  }
  void add(Window window) {
    // The newest window becomes the key window; its own flag is true by default.
    for (Window& w : windows_) w.key = false;
    windows_.push_back(std::move(window));
  }

  // Closing as the model has it, the last-window rule included.
  void close(NodeId root) {
    const auto it = std::ranges::find(windows_, root, &Window::root);
    if (it == windows_.end()) return;
    // Copied because auxiliary is read after the element has been erased.
    const Window closed = *it;
    windows_.erase(it);
    // An auxiliary window never ends the application by closing, and during Quit the end is
    // counted by step() instead.
    if (closed.auxiliary || closing_all_) return;
    if (std::ranges::any_of(windows_, [](const Window& w) { return !w.auxiliary; })) return;
    if (policy_ == status::KeepRunning::Always) return;  // no status items: automatic ends it
    while (!windows_.empty()) close(windows_.front().root);
    // Only auxiliary windows were left for the loop above, so each nested close returned early. A
    // last ordinary window with two auxiliaries beside it takes all three away and counts one end.
    ++expected_terminated_;
    ++expected_quits_;
  }

  // The end of a turn: effects carry written states to the native windows
  // that did not report them.
  void settle() {
    // The real effects run first and send their states; the loop then works out what they should
    // have sent.
    orv_reactive::Runtime::current().drain();
    for (Window& w : windows_) {
      if (w.state == w.applied) continue;
      if (w.state != w.native && !w.hosted) expected_states_.push_back(fmt::format("{} {}", w.view, int(w.state)));
      // Also set when nothing was sent, so a reported state is not taken for unsent in a later
      // turn.
      w.applied = w.state;
    }
  }

  static void event_to(NodeId window, std::uint8_t kind, tree::AnyValue payload = {}) {
    orv_core::testing::deliver_event(window, kind, std::move(payload));
  }

  // Any window ever opened, closed ones included.
  NodeId any_window() { return ever_[pick(ever_.size())]; }

  // Changes the model, makes the matching real call and returns a text for the failure message.
  // Opening has two chances in eleven; Quit is drawn in one of eleven and then goes ahead one time
  // in three.
  std::string step() {
    switch (pick(11)) {
      case 0:
      case 1: {
        if (windows_.size() >= 5) return "no room for another window";
        const NodeId opened = *shell::backend_call([](tree::NodeOps& t) {
          WindowSpec spec;
          spec.title = "w";
          spec.width = 400;
          spec.height = 300;
          return t.open_window(spec, false);
        });
        Window w{.root = opened, .view = *shell::backend_call([&](tree::NodeOps& t) { return t.native_view(opened); })};
        const char* names[] = {"a", "b"};
        // Two names shared by up to five windows make duplicates likely. check() expects a lookup
        // to give the earliest registered one that is not closing.
        if (!chance(3)) w.name = names[pick(2)];
        w.hosted = chance(4);
        w.auxiliary = chance(3);
        register_window(opened, w.name, w.auxiliary ? 1 : 0, fresh_scope(),
                        w.hosted ? WindowKind(HostedWindow{}) : WindowKind(NativeWindow{}));
        ever_.push_back(opened);
        // Closed windows stay in this list, since the activation step asks whether a window gone
        // from windows_ was native.
        if (!w.hosted) native_.push_back(opened);
        add(w);
        return fmt::format("open {} {}{}", opened.index, w.hosted ? "hosted" : "native", w.auxiliary ? " auxiliary" : "");
      }
      case 2: {
        const NodeId target = any_window();
        if (Window* w = find(target)) {
          // A hosted window closes at once. A native one is only asked and stays open, marked
          // closing, until its own close comes back; exchange returns the old mark, so a repeated
          // request expects no second call.
          if (w->hosted) {
            close(target);
          } else if (!std::exchange(w->closing, true)) {
            expected_requests_.push_back(fmt::format("request_window_close({})", w->view));
          }
        }
        request_close(target);
        return fmt::format("request close of {}", target.index);
      }
      case 3: {
        // The native window's own close: it comes back through the loop.
        const NodeId target = any_window();
        // The same window may be posted twice, or closed before the loop runs. close() then finds
        // nothing and changes nothing.
        if (const Window* w = find(target); w && !w->hosted) posted_.push_back(target);
        event_to(target, window_event::close_requested);
        return fmt::format("native close of {}", target.index);
      }
      case 4: {
        loop_.run_until_idle();
        for (const NodeId root : std::exchange(posted_, {})) close(root);
        return "the loop runs";
      }
      case 5: {
        const NodeId target = any_window();
        // Closing now asks the native window nothing, so no request is expected even for a native
        // one.
        close(target);
        close_window_now(target);
        return fmt::format("close {} now", target.index);
      }
      case 6: {
        const NodeId target = any_window();
        const bool active = !chance(3);
        // A native window's root hears the event while its node lives, the
        // window closed or not: the tree keeps the last window's root.
        const Window* w = find(target);
        const bool heard = w ? !w->hosted
                             : std::ranges::find(native_, target) != native_.end() &&
                                   shell::backend_call([&](tree::NodeOps& t) { return t.contains(target); });
        if (heard) {
          // When a closed window whose root still lives is activated, no open window matches the
          // target, so all of them lose the key.
          for (Window& other : windows_) {
            if (active) other.key = other.root == target;
            else if (other.root == target) other.key = false;
          }
        }
        event_to(target, window_event::activation, tree::AnyValue::of(std::uint8_t(active)));
        return fmt::format("{} {}", active ? "activate" : "deactivate", target.index);
      }
      case 7: {
        const NodeId target = any_window();
        // Hosted, closing and closed windows are not raised. A raised one is key at once, without
        // waiting for an activation event.
        if (const Window* w = find(target); w && !w->hosted && !w->closing) {
          for (Window& other : windows_) other.key = other.root == target;
          expected_raises_.push_back(fmt::format("raise_window({})", w->view));
        }
        raise_window(target);
        return fmt::format("raise {}", target.index);
      }
      case 8: {
        const NodeId target = any_window();
        const auto state = WindowState(pick(4));
        // Only state changes here. settle() finds it different from applied and decides whether
        // the native window is told.
        if (Window* w = find(target)) w->state = state;
        set_window_state(target, state);
        return fmt::format("state {} written to {}", int(state), target.index);
      }
      case 9: {
        const NodeId target = any_window();
        // Draws 0 to 4; 4 is outside the four states, and such a report must change nothing.
        const auto byte = std::uint8_t(pick(5));
        if (Window* w = find(target); w && !w->hosted && byte <= 3) w->native = w->state = WindowState(byte);
        event_to(target, window_event::state_changed, tree::AnyValue::of(byte));
        return fmt::format("state {} reported by {}", int(byte), target.index);
      }
      default: {
        if (!chance(3)) return "no quit";
        // Keeps close() from counting an end of its own, so Quit adds exactly one, even when no
        // window was open.
        closing_all_ = true;
        while (!windows_.empty()) close(windows_.front().root);
        closing_all_ = false;
        ++expected_terminated_;
        ++expected_quits_;
        quit_from_status_item();
        return "quit from the status item";
      }
    }
  }

  void check(const std::string& where) {
    std::vector<NodeId> roots;
    for (const Window& w : windows_) roots.push_back(w.root);
    // An ASSERT, because the lookups below are worked out from the same list and mean little once
    // it differs.
    ASSERT_EQ(window_ids(), roots) << where;
    std::optional<NodeId> focused;
    // At most one window carries the key flag. If that one is closing, no window is focused,
    // though the flag is still set.
    for (const Window& w : windows_)
      if (w.key && !w.closing) {
        focused = w.root;
        break;
      }
    EXPECT_EQ(focused_window(), focused) << where;
    for (const std::string name : {"a", "b"}) {
      std::optional<NodeId> named;
      for (const Window& w : windows_)
        if (w.name == name && !w.closing) {
          named = w.root;
          break;
        }
      EXPECT_EQ(window_by_name(name), named) << name << ", " << where;
    }
    // Outside any window's own code the current window is the main one, for as long as it is open,
    // closing or not.
    EXPECT_EQ(registered_current_window(), find(main_) ? std::optional(main_) : std::nullopt) << where;
    EXPECT_EQ(backend_->calls_of("request_window_close"), expected_requests_) << where;
    EXPECT_EQ(backend_->calls_of("raise_window"), expected_raises_) << where;
    EXPECT_EQ(backend_->states, expected_states_) << where;
    EXPECT_EQ(backend_->calls_of("quit").size(), std::size_t(expected_quits_)) << where;
    EXPECT_EQ(terminated_, expected_terminated_) << where;
  }

  std::mt19937_64 random_;
  orv::testing::UiLoop& loop_;
  StateBackend* backend_ = nullptr;
  status::KeepRunning policy_ = status::KeepRunning::Auto;
  NodeId main_;
  std::vector<Window> windows_;  // in registration order
  std::vector<NodeId> ever_, native_;
  std::vector<NodeId> posted_;  // closes the loop has yet to run
  bool closing_all_ = false;
  std::vector<std::string> expected_requests_, expected_raises_, expected_states_;
  // Counts, not flags: the run goes on after an end, and windows opened later can end the
  // application again.
  int expected_quits_ = 0, expected_terminated_ = 0, terminated_ = 0;
};

TEST(WindowRegistryModel, RandomWindowsClosesAndStatesFollowThePlainModel) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 150, [](std::uint64_t seed) {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    // The model is a temporary, so it takes its tree down before the post guard and the loop go.
    WindowRegistryModel(seed, loop).run(100);
  });
}

}  // namespace
}  // namespace orv_core::windows
