/*
 * Runs the window registry over a fake backend and checks what it sends to native windows, which
 * frames it saves and restores, and when it ends the application. A test builds an AppStart on a
 * fresh thread, registers the main window, then delivers events or calls the registry and compares
 * the recorded calls. The frames file under ORV_DATA_DIR carries state from one start to the next.
 * Written states go out when the reactive runtime drains and native closes happen when the loop
 * runs, so tests do one or the other before they look.
 */
#include "orv/core/windows/window_registry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/frames/window_frames.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/testing/ui_loop.hpp"
#include "support/deliver_event.hpp"
#include "support/fresh_thread.hpp"
#include "support/ui_loop_post.hpp"

namespace orv_core::windows {
namespace {

namespace fs = std::filesystem;
using orv_core::testing::on_fresh_thread;
using orv_geometry::Point;
using orv_geometry::Size;

// Keeps the window changes the registry sends, as values to compare.
class WindowBackend final : public orv::testing::FakeBackend {
 public:
  // Kept in order of arrival, so a test can compare the whole sequence. Updates of other kinds go
  // to the base class only.
  void apply_window_update(NativeHandle view, const WindowUpdate& update) override {
    if (const auto* change = update.get_if<WindowChange>()) changes.push_back(*change);
    FakeBackend::apply_window_update(view, update);
  }
  std::vector<WindowChange> changes;
};

// One start of the application: a tree over the backend, the main window
// registered with the frame key "main".
struct AppStart {
  // Stops short of registering the main window, which leaves a test room to set monitors, a policy
  // or a scope first.
  explicit AppStart(bool with_frame_key = true) {
    auto owned = std::make_unique<WindowBackend>();
    // Taken before the move below hands the backend to the tree; the pointer is good until the
    // destructor takes that tree down.
    backend = owned.get();
    view = backend->make_root_view();
    // The position 120, 80 is what a save at close is expected to write.
    backend->window_frames[view] = {120, 80, 1040, 860};
    auto tree = std::make_unique<tree::Tree>(std::move(owned), view, 1040, 860);
    shell::connect_tree_to_shell(*tree);
    root = tree->main_root();
    shell::install_tree(std::move(tree));
    shell::set_backend_event_source([b = backend] { return b->take_events(); });
    orv_spec::AppConfig config = orv_spec::app_config_default();
    // Frames are remembered under this key. Tests that have nothing to do with frames pass false
    // and leave it out.
    if (with_frame_key) config.frame_key = "main";
    install_window_config(std::move(config));
    // Lays the tree out before any registration, so the main root already has its 1040 by 860
    // frame when a restore or a save needs it.
    shell::tree_layout_now();
  }
  // The shell keeps its tree to the end of the thread on purpose; each start
  // takes its own down so leak checks see a clean thread.
  ~AppStart() {
    // The source holds the backend pointer and is cut off before the tree, and the backend with
    // it, is destroyed.
    shell::set_backend_event_source({});
    if (shell::tree_installed()) shell::install_tree(std::unique_ptr<tree::Tree>());
  }
  AppStart(const AppStart&) = delete;
  AppStart& operator=(const AppStart&) = delete;
  void register_main() {
    register_main_window(root, orv_reactive::with_scope(orv_reactive::Scope::root(), [] {
                           return orv_reactive::Scope::new_child();
                         }));
    orv_reactive::Runtime::current().drain();  // the end of the turn
  }
  void event(std::uint8_t kind, tree::AnyValue payload = {}) { event_to(root, kind, std::move(payload)); }
  static void event_to(NodeId window, std::uint8_t kind, tree::AnyValue payload = {}) {
    orv_core::testing::deliver_event(window, kind, std::move(payload));
  }
  // A further window the application opens and registers, as its
  // new-window command does.
  static NodeId open_window(std::string title) {
    // The node must exist before it can be registered. The title is copied into the specification
    // here, because the same string is moved into the registry as the window's name afterwards.
    const NodeId opened = *shell::backend_call([&](tree::NodeOps& t) {
      WindowSpec spec;
      spec.title = title;
      spec.width = 400;
      spec.height = 300;
      return t.open_window(spec, false);
    });
    register_window(opened, std::move(title), 0, orv_reactive::with_scope(orv_reactive::Scope::root(), [] {
                      return orv_reactive::Scope::new_child();
                    }),
                    NativeWindow{});
    return opened;
  }
  bool in_tree(NodeId node) const {
    return shell::backend_call([&](tree::NodeOps& t) { return t.contains(node); });
  }

  WindowBackend* backend = nullptr;
  NativeHandle view = 0;
  NodeId root;
};

class WindowRegistry : public ::testing::Test {
 protected:
  // The environment belongs to the process, so the fresh threads the tests start see the folder
  // too.
  void SetUp() override { env_.set("ORV_DATA_DIR", dir_.string()); }
  fs::path frames_file() const { return dir_ / "config" / frames::kFramesFileName; }
  // Replaces the whole file. Binary mode leaves the line ends and the damaged bytes of the restore
  // cases as written, and the temporary stream is closed before the function returns.
  void write_frames(std::string_view text) {
    fs::create_directories(frames_file().parent_path());
    std::ofstream(frames_file(), std::ios::binary) << text;
  }

  orv::testing::ScopedEnv env_;
  // Must stay above dir_, which is built from it: members are initialised in the order of their
  // declaration.
  const orv::testing::TempFolder folder_{"orv-windows"};
  const fs::path dir_ = folder_ / "data";  // missing until a save makes it
};

TEST_F(WindowRegistry, FrameSavedAtCloseIsRestoredOnTheNextStart) {
  on_fresh_thread([] {
    AppStart first;
    first.register_main();
    EXPECT_TRUE(first.backend->changes.empty());  // nothing remembered yet
    // Closing is what saves the frame. With no other window open it also ends the application,
    // hence the single quit.
    close_window_now(first.root);
    EXPECT_EQ(first.backend->calls_of("quit").size(), 1u);  // the last window
  });
  // The native frame's position with the laid-out content size.
  EXPECT_EQ(frames::load_window_frame("main"), (frames::WindowFrame{120, 80, 1040, 860, false}));

  on_fresh_thread([] {
    AppStart second;
    // Set before register_main, since registering is when the remembered frame is checked against
    // the monitors.
    second.backend->monitor_list = {{{0, 0, 2560, 1440}, {0, 0, 2560, 1400}, 1}};
    second.register_main();
    // One change only: the saved frame was not maximised, so no state follows the size.
    ASSERT_EQ(second.backend->changes.size(), 1u);
    EXPECT_EQ(second.backend->changes[0],
              WindowChange(ContentSizeChange{Size{1040, 860}, Point{120, 80}}));
  });
}

TEST_F(WindowRegistry, RestoreChecksThePositionAgainstTheMonitors) {
  // line holds the key, x, y, width, height and the maximised flag, separated by tabs. sent is
  // everything the registry sends while the main window is registered, in order; an empty list
  // means the entry was ignored.
  struct Case {
    std::string line;
    std::vector<Monitor> monitors;
    std::vector<WindowChange> sent;
  };
  const std::vector<Monitor> one{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1}};
  // The second monitor stands to the right of the first. The first still has the largest work
  // area, 1920 by 1040, so a frame of 2500 by 1000 loses width only.
  const std::vector<Monitor> two{one[0], {{1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, 1}};
  // At x 1856 the frame keeps 1920 - 1856 = 64 on screen and its position; at 1857 it keeps 63 and
  // loses it. At y 1009 only 31 of the work area's 1040 remain, which is too little as well.
  // Without monitors, x 1000 leaves 40 of 1040. The frame at x -2000 is cut from 3000 to 1920
  // wide, so its right edge lies at -80, off the screen, though the saved width would have reached
  // 1000.
  const Case cases[] = {
      {"main\t100\t100\t800\t600\t0", one, {ContentSizeChange{Size{800, 600}, Point{100, 100}}}},
      // 63 wide on screen: the size only, where the system puts it
      {"main\t1857\t100\t800\t600\t0", one, {ContentSizeChange{Size{800, 600}, std::nullopt}}},
      {"main\t1856\t100\t800\t600\t0", one, {ContentSizeChange{Size{800, 600}, Point{1856, 100}}}},
      {"main\t100\t1009\t800\t600\t0", one, {ContentSizeChange{Size{800, 600}, std::nullopt}}},
      {"main\t2000\t100\t800\t600\t0", two, {ContentSizeChange{Size{800, 600}, Point{2000, 100}}}},
      // without monitors the main root's laid-out frame (1040 by 860) stands in
      {"main\t10\t10\t500\t400\t0", {}, {ContentSizeChange{Size{500, 400}, Point{10, 10}}}},
      {"main\t1000\t10\t500\t400\t0", {}, {ContentSizeChange{Size{500, 400}, std::nullopt}}},
      {"main\t0\t0\t800\t600\t1", one,
       {ContentSizeChange{Size{800, 600}, Point{0, 0}}, StateChange{WindowState::Maximised}}},
      // a frame saved on a larger screen is cut to the largest work area, and
      // its position is then judged by the size it gets
      {"main\t0\t0\t3000\t2000\t0", one, {ContentSizeChange{Size{1920, 1040}, Point{0, 0}}}},
      {"main\t-2000\t100\t3000\t600\t0", one, {ContentSizeChange{Size{1920, 600}, std::nullopt}}},
      {"main\t100\t100\t2500\t1000\t0", two, {ContentSizeChange{Size{1920, 1000}, Point{100, 100}}}},
      {"main\t0\t0\t3000\t2000\t1", one,
       {ContentSizeChange{Size{1920, 1040}, Point{0, 0}}, StateChange{WindowState::Maximised}}},
      // a monitor without a usable work area does not shrink it to nothing
      {"main\t100\t100\t800\t600\t0", {{{0, 0, 0, 0}, {0, 0, 0, 0}, 1}, one[0]},
       {ContentSizeChange{Size{800, 600}, Point{100, 100}}}},
      // absurd, damaged or truncated entries restore nothing
      {"main\t0\t0\t1e9\t600\t0", one, {}},
      {"main\t0\t0\tinf\t600\t0", one, {}},
      {"main\t0\t0\t800\t6", one, {}},
      {"\xff\xfe", one, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // An entry under another key comes first, so the restore has to pick main by its key; 300 by
    // 300 must never be sent.
    write_frames("other\t1\t1\t300\t300\t0\n" + c.line + "\n");
    on_fresh_thread([&] {
      AppStart start;
      start.backend->monitor_list = c.monitors;
      start.register_main();
      EXPECT_EQ(start.backend->changes, c.sent);
    });
  }
}

TEST_F(WindowRegistry, ClosingSavesUnlessMinimisedOrFullScreen) {
  for (std::uint8_t state : {0, 1, 2, 3}) {
    // Written anew for each state, so an untouched file is told from a saved one by its 300 by 300
    // frame.
    write_frames("main\t1\t1\t300\t300\t0\n");
    on_fresh_thread([&] {
      AppStart start;
      start.register_main();
      // The state must be reported before the close, because the close decides by it whether to
      // save.
      start.event(window_event::state_changed, tree::AnyValue::of(state));
      close_window_now(start.root);
    });
    // Normal (0) and maximised (2) are saved, the latter with its flag set. Minimised (1) and full
    // screen (3) leave the earlier entry as it was.
    const bool saved = state == 0 || state == 2;
    const frames::WindowFrame expected = saved ? frames::WindowFrame{120, 80, 1040, 860, state == 2}
                                               : frames::WindowFrame{1, 1, 300, 300, false};
    EXPECT_EQ(frames::load_window_frame("main"), expected) << int(state);
  }
}

TEST_F(WindowRegistry, NativeStateIsNotEchoedButWrittenStateIsSent) {
  on_fresh_thread([] {
    // Without a frame key there is no restore to send anything, so changes holds state changes
    // alone.
    AppStart start(false);
    start.register_main();
    start.event(window_event::state_changed, tree::AnyValue::of(std::uint8_t{1}));
    EXPECT_EQ(window_state_untracked(start.root), WindowState::Minimised);
    EXPECT_TRUE(start.backend->changes.empty());
    set_window_state(start.root, WindowState::FullScreen);
    // The written state goes out with the effects that run here. The list compared next has one
    // entry, so the reported Minimised was not sent late either.
    orv_reactive::Runtime::current().drain();
    EXPECT_EQ(start.backend->changes, std::vector<WindowChange>{StateChange{WindowState::FullScreen}});
  });
}

// A forwarded command line brings forward the key window, else the current
// one; a closing window stays where it is.
TEST_F(WindowRegistry, TheFrontWindowIsTheKeyWindowElseTheCurrentOne) {
  on_fresh_thread([] {
    AppStart start(false);
    start.register_main();
    const std::string raised = "raise_window(" + std::to_string(start.view) + ")";
    raise_front_window();
    EXPECT_EQ(start.backend->calls_of("raise_window"), std::vector<std::string>{raised}) << "the key window";
    // Takes the key away while the window stays open, which leaves only the current window to fall
    // back on.
    start.event(window_event::activation, tree::AnyValue::of(std::uint8_t{0}));
    ASSERT_EQ(focused_window(), std::nullopt);
    // Without this the raise from the first part would still be in the list and the comparison
    // would see two.
    start.backend->clear_calls();
    raise_front_window();
    EXPECT_EQ(start.backend->calls_of("raise_window"), std::vector<std::string>{raised}) << "the current window";
    request_close(start.root);
    start.backend->clear_calls();
    raise_front_window();
    EXPECT_TRUE(start.backend->calls_of("raise_window").empty());
  });
}

TEST_F(WindowRegistry, CloseRequestsReachTheNativeWindowOnce) {
  on_fresh_thread([] {
    orv::testing::UiLoop loop;
    auto posting = orv_core::testing::post_to(loop);
    AppStart start(false);
    start.register_main();
    request_close(start.root);
    // The first request is still waiting for the native window's answer, so this one must not
    // reach the backend.
    request_close(start.root);
    EXPECT_EQ(start.backend->calls_of("request_window_close").size(), 1u);
    raise_window(start.root);  // closing: not raised
    EXPECT_TRUE(start.backend->calls_of("raise_window").empty());
    // key_window falls back on the main root, while focused_window reports that no window can take
    // the focus. The two differ exactly in this state.
    EXPECT_EQ(key_window(), start.root);  // the main root stands in
    EXPECT_EQ(focused_window(), std::nullopt);

    start.event(window_event::close_requested);
    EXPECT_EQ(window_ids().size(), 1u);  // closes from the loop, not inside the event
    // The close posted by the event runs here; with the last window gone, the quit follows in the
    // same run.
    loop.run_until_idle();
    EXPECT_TRUE(window_ids().empty());
    EXPECT_EQ(start.backend->calls_of("quit").size(), 1u);
  });
}

TEST_F(WindowRegistry, LastWindowEndsTheApplicationUnlessKeptRunning) {
  struct Case {
    status::KeepRunning policy;
    bool quits;
  };
  for (const Case c : {Case{status::KeepRunning::Auto, true}, Case{status::KeepRunning::Never, true},
                       Case{status::KeepRunning::Always, false}}) {
    on_fresh_thread([&] {
      AppStart start(false);
      status::set_keep_running_policy(c.policy);
      status::apply_keep_running();
      // Only Always reaches the backend. Auto has no status item to keep it running here, so like
      // Never it makes no call.
      EXPECT_EQ(start.backend->calls_of("set_keep_running").size(), c.quits ? 0u : 1u);
      start.register_main();
      int terminating = 0;
      lifecycle::on_lifecycle(lifecycle::LifecyclePhase::WillTerminate, [&] { ++terminating; });
      close_window_now(start.root);
      EXPECT_EQ(terminating, c.quits ? 1 : 0);
      EXPECT_EQ(start.backend->quit_requested(), c.quits);
      if (!c.quits) {
        // The application has outlived its last window, so Quit finds nothing to close and must
        // still run WillTerminate and the backend's quit.
        status::status_item_command(status::kQuitCommand, 0);
        EXPECT_EQ(terminating, 1);
        EXPECT_TRUE(start.backend->quit_requested());
      }
    });
  }
}

// A window whose close closes the other one as well (a clean-up of its
// scope, a close callback): the application ends once, whichever of the two
// closes is the one that finds no window left.
TEST_F(WindowRegistry, ClosingTheLastWindowsTogetherEndsTheApplicationOnce) {
  for (const bool from_cleanup : {true, false}) {
    on_fresh_thread([&] {
      AppStart start(false);
      // Made by hand instead of through register_main, because the clean-up below has to be
      // attached to this very scope.
      const orv_reactive::Scope main_scope = orv_reactive::with_scope(
          orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
      register_main_window(start.root, main_scope);
      const NodeId second = AppStart::open_window("second");
      // The clean-up runs while the main window is being closed, so the second window's close is
      // nested inside the first.
      if (from_cleanup) main_scope.on_cleanup([second] { close_window_now(second); });
      int terminating = 0;
      // Starts at -1, so a handler that never ran is not mistaken for one that found no windows.
      int windows_at_terminate = -1;
      lifecycle::on_lifecycle(lifecycle::LifecyclePhase::WillTerminate, [&] {
        ++terminating;
        windows_at_terminate = static_cast<int>(window_ids().size());
      });
      if (from_cleanup) {
        close_window_now(start.root);
      } else {
        // One after the other: only the second close ends it.
        close_window_now(second);
        EXPECT_EQ(terminating, 0);
        close_window_now(start.root);
      }
      EXPECT_TRUE(window_ids().empty());
      EXPECT_EQ(terminating, 1) << (from_cleanup ? "closed from the main window's clean-up" : "in turn");
      // Both windows have left the registry by the time the handlers run, in the nested case too.
      EXPECT_EQ(windows_at_terminate, 0);
      EXPECT_EQ(start.backend->calls_of("quit").size(), 1u);
    });
  }
}

// A clean-up that faults while Quit closes the windows must not leave the
// registry believing Quit is still closing them: the last window closed
// afterwards still ends the application.
TEST_F(WindowRegistry, AFaultDuringQuitLeavesTheLastWindowSequenceWorking) {
  on_fresh_thread([] {
    AppStart start(false);
    const orv_reactive::Scope faulting = orv_reactive::with_scope(
        orv_reactive::Scope::root(), [] { return orv_reactive::Scope::new_child(); });
    // Closing the main window runs this clean-up, so Quit is interrupted at the first window it
    // closes.
    faulting.on_cleanup([] { throw std::runtime_error("clean-up fault"); });
    register_main_window(start.root, faulting);
    const NodeId second = *shell::backend_call([](tree::NodeOps& t) {
      WindowSpec spec;
      spec.title = "second";
      spec.width = 400;
      spec.height = 300;
      return t.open_window(spec, false);
    });
    register_window(second, "second", 0,
                    orv_reactive::with_scope(orv_reactive::Scope::root(),
                                             [] { return orv_reactive::Scope::new_child(); }),
                    NativeWindow{});
    // The exception comes out through Quit to its caller. The main window is off the list by then,
    // while the second one has not been touched.
    EXPECT_THROW(quit_from_status_item(), std::runtime_error);
    ASSERT_EQ(window_ids(), std::vector<NodeId>{second});
    // The fault came before Quit could reach the backend, so the application is still running.
    ASSERT_FALSE(start.backend->quit_requested());
    // The last-window rule does not apply while Quit is closing windows. If that condition
    // outlasted the exception, this close would end nothing.
    close_window_now(second);
    EXPECT_TRUE(start.backend->quit_requested());
  });
}

// Each window's close button closes that window only, in whatever order;
// only the last one ends the application.
TEST_F(WindowRegistry, WindowsCloseFromTheirOwnCloseButtonsInAnyOrder) {
  for (const std::array<int, 3> order : {std::array{0, 1, 2}, std::array{2, 0, 1}, std::array{1, 2, 0}}) {
    on_fresh_thread([&] {
      orv::testing::UiLoop loop;
      auto posting = orv_core::testing::post_to(loop);
      AppStart start(false);
      start.register_main();
      const std::array<NodeId, 3> windows{start.root, AppStart::open_window("second"),
                                          AppStart::open_window("third")};
      std::array<NativeHandle, 3> views{};
      // Handles are read while the windows are open; a closed window's node can no longer be asked
      // for its view.
      for (std::size_t i = 0; i < 3; ++i)
        views[i] = *shell::backend_call([&](tree::NodeOps& t) { return t.native_view(windows[i]); });
      // Only the third window is resized, and it is not the key window's size that changes: 1300
      // by 500 must be read from its own ambient.
      AppStart::event_to(windows[2], window_event::content_resized,
                         tree::AnyValue::of(shell::RootResized{1300, 500}));
      EXPECT_EQ(ambient::window_size_class_untracked(windows[2]),
                (ambient::SizeClass{ambient::WidthClass::Large, ambient::HeightClass::Medium}))
          << "the third window's size is its own";
      AppStart::event_to(windows[1], window_event::activation, tree::AnyValue::of(std::uint8_t{1}));
      EXPECT_EQ(focused_window(), windows[1]) << "the second window became the key window";
      // Kept in registration order; erasing one entry leaves the rest in the order window_ids()
      // gives.
      std::vector<NodeId> open(windows.begin(), windows.end());
      for (const int closing : order) {
        // Checked before each close, so an end that comes while windows are still open is caught
        // at the step that caused it.
        ASSERT_FALSE(start.backend->quit_requested());
        AppStart::event_to(windows[closing], window_event::close_requested);
        // The event only posts the close, so the window is still registered until the loop has
        // run.
        loop.run_until_idle();
        std::erase(open, windows[closing]);
        EXPECT_EQ(window_ids(), open) << "closing window " << closing;
        if (!open.empty()) {  // the tree keeps the last root it has
          EXPECT_FALSE(start.in_tree(windows[closing]));
          EXPECT_TRUE(start.backend->view(views[closing]).disposed);
        }
        // For the last window the root is still in the tree, so the event can arrive. It must not
        // end the application again: one quit is expected below.
        AppStart::event_to(windows[closing], window_event::close_requested);  // a late second click
        loop.run_until_idle();
      }
      EXPECT_EQ(start.backend->calls_of("quit").size(), 1u);
    });
  }
}

// A window closed by a button of its own, with a popover of it open: all of
// it goes, nothing reaches its handlers afterwards, and the main window
// carries on.
TEST_F(WindowRegistry, AWindowClosedFromItsOwnHandlerTakesItsPopoverAlong) {
  on_fresh_thread([] {
    AppStart start(false);
    start.register_main();
    const NodeId second = AppStart::open_window("second");
    // A null parent leaves the node detached, which is how the popover's content is made before
    // show_popover ties it to the button.
    const auto add = [](NodeId parent) {
      return shell::backend_call([&](tree::NodeOps& t) {
        const NodeId id = t.create_node("orv.button", {}, layout::native_leaf_layout(), {}, true, false,
                                        orv_reactive::Scope::root());
        if (parent != NodeId::null()) t.append_child(parent, id);
        return id;
      });
    };
    const NodeId button = add(second);
    const NodeId content = add(NodeId::null());
    ASSERT_TRUE(shell::backend_call([&](tree::NodeOps& t) { return t.show_popover(button, content); }));
    // Read now, because the content's node is gone once the window has closed.
    const NativeHandle content_view = *shell::backend_call([&](tree::NodeOps& t) { return t.native_view(content); });

    // Closes the window that holds its own button, so the node goes away while its handler is
    // still running. It counts first and closes last, and the counter is a reference to a local of
    // the test that outlives the tree's use of it.
    class Closer final : public tree::NodeHandler {
     public:
      Closer(NodeId window, int& runs) : window_(window), runs_(runs) {}
      void handle(const tree::NativeEvent&) override {
        ++runs_;
        close_window_now(window_);
      }

     private:
      NodeId window_;
      int& runs_;
    };
    int runs = 0;
    shell::backend_call([&](tree::NodeOps& t) { t.add_handler(button, std::make_shared<Closer>(second, runs)); });
    AppStart::event_to(button, tree::event_kind::click);
    // The button went with the first click, so this event finds no handler and runs stays at 1.
    AppStart::event_to(button, tree::event_kind::click);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(window_ids(), std::vector<NodeId>{start.root});
    EXPECT_FALSE(start.in_tree(button));
    EXPECT_FALSE(start.in_tree(content));
    EXPECT_EQ(start.backend->calls_of("close_popover").size(), 1u);
    EXPECT_TRUE(start.backend->view(content_view).disposed);
    EXPECT_EQ(shell::backend_call([](tree::NodeOps& t) { return t.main_root(); }), start.root);
    EXPECT_FALSE(start.backend->quit_requested());
    // Adding a node and laying out again shows that the tree still takes changes after the other
    // window's nodes were removed.
    const NodeId in_main = add(start.root);
    shell::tree_layout_now();
    EXPECT_TRUE(start.in_tree(in_main));
  });
}

TEST_F(WindowRegistry, WillTerminateSavesFramesBeforeItsHandlersRun) {
  on_fresh_thread([this] {
    AppStart start;
    start.register_main();
    std::optional<frames::WindowFrame> seen;
    lifecycle::on_lifecycle(lifecycle::LifecyclePhase::WillTerminate,
                            [&] { seen = frames::load_window_frame("main"); });
    // Sets off WillTerminate. No window has been closed, so a frame found by the handler can only
    // come from a save made just before it ran.
    lifecycle::lifecycle_event(7);
    EXPECT_EQ(seen, (frames::WindowFrame{120, 80, 1040, 860, false}));
    // With the file gone, its return proves a new write: an unchanged frame is not skipped as
    // already saved.
    fs::remove(frames_file());
    lifecycle::lifecycle_event(7);  // saved again the second time
    EXPECT_TRUE(fs::exists(frames_file()));
  });
}

TEST_F(WindowRegistry, ResizeAndActivation) {
  on_fresh_thread([] {
    AppStart start(false);
    start.register_main();
    // A width of 1300 falls in the Large class and a height of 500 in Medium; the two are judged
    // separately.
    start.event(window_event::content_resized, tree::AnyValue::of(shell::RootResized{1300, 500}));
    EXPECT_EQ(ambient::window_size_class_untracked(start.root),
              (ambient::SizeClass{ambient::WidthClass::Large, ambient::HeightClass::Medium}));
    start.event(window_event::activation, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(focused_window(), std::nullopt);
    start.event(window_event::activation, tree::AnyValue::of(std::uint8_t{1}));
    EXPECT_EQ(focused_window(), start.root);
    // The current window is asked for as well as the key window, since the two are answered
    // separately and only the key follows activation.
    EXPECT_EQ(registered_current_window(), start.root);
  });
}

TEST_F(WindowRegistry, SearchFieldOfTheKeyWindowIsTheLatestRegistered) {
  on_fresh_thread([] {
    AppStart start(false);
    start.register_main();
    // Plain identifiers with no node behind them; registering and looking up a field needs no more
    // than the id here.
    const NodeId a = NodeId::from_word(101);
    const NodeId b = NodeId::from_word(102);
    register_search_field(a);
    register_search_field(b);
    EXPECT_EQ(key_window_search_field(), b);
    // Registering again moves the field to the latest place and adds no second entry, so a single
    // unregister below is enough to bring the other one back.
    register_search_field(a);
    EXPECT_EQ(key_window_search_field(), a);
    unregister_search_field(a);
    EXPECT_EQ(key_window_search_field(), b);
  });
}

}  // namespace
}  // namespace orv_core::windows
