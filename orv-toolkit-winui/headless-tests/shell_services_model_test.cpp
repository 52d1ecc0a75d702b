// The keep-running policy and the remembered window frames over the real
// shim, kept in step with a plain model across several starts of the
// application: windows open (some sharing one frame key), move, resize,
// maximise and minimise; the user or the application closes them, the
// main window first at times, or the tray's quit closes them all. Between
// starts the frames file may gain a stray line, lose the end of its last
// line, or be replaced by bytes that are not UTF-8 or by a file too large
// to read. After every turn: the registered windows are those open, the
// application ended exactly when the policy says; after every start the
// main window has the frame last saved for it, and the file holds exactly
// the lines the model says (a file that cannot be read stays as it was).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/frames/window_frames.hpp"
#include "orv/core/lifecycle/lifecycle.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/windows/window_change.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace shell = orv_core::shell;
namespace windows = orv_core::windows;
namespace frames = orv_core::frames;
using orv_core::status::KeepRunning;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_reactive::Scope;
using windows::WindowState;

// A line of the frames file as the model knows it.
struct FramesLine {
  std::optional<std::string> key;  // none: a line that is not an entry
  frames::WindowFrame frame{};
  std::string text;  // of a line that is not an entry
};

struct ShellWin {
  NodeId root;
  std::optional<std::string> key;
  orv_ui::Window* native = nullptr;
  double x = 0, y = 0, width = 0, height = 0;
  WindowState state = WindowState::Normal;
  bool open = true;
};

class ShellServicesModel {
 public:
  ShellServicesModel(std::uint64_t seed, std::filesystem::path file) : random_(seed), file_(std::move(file)) {}

  void run(int starts, int turns) {
    for (int start = 0; start < starts && !::testing::Test::HasFailure(); ++start) {
      damage_between_starts();
      std::thread([&] { run_start(turns); }).join();  // a fresh runtime, as a new process has
      SCOPED_TRACE(done_);
      const std::string text = orv::testing::file_contents(file_);
      if (unreadable_) EXPECT_EQ(text, unreadable_text_) << "an unreadable file was replaced";
      else EXPECT_EQ(text, file_text()) << "the frames file";
    }
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }
  void note(const std::string& what) { done_ += what + "; "; }

  std::string file_text() const {
    std::string text;
    for (const FramesLine& line : lines_)
      text += (line.key ? frames::format_frame_line(*line.key, line.frame) : line.text) + '\n';
    return text;
  }
  std::optional<frames::WindowFrame> remembered(const std::string& key) const {
    if (unreadable_) return std::nullopt;
    for (const FramesLine& line : lines_)
      if (line.key == key) return line.frame;
    return std::nullopt;
  }
  void write_file(const std::string& text) {
    std::filesystem::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
  }

  void damage_between_starts() {
    if (!std::filesystem::exists(file_) || unreadable_ || !chance(30)) return;
    switch (random_() % 4) {
      case 0:
        note("stray line");
        lines_.push_back({std::nullopt, {}, "# moved by hand"});
        write_file(file_text());
        break;
      case 1: {  // the end of the last line is lost: it is no entry now
        if (lines_.empty() || !lines_.back().key) break;
        note("last line cut");
        FramesLine& last = lines_.back();
        std::string text = frames::format_frame_line(*last.key, last.frame);
        last = {std::nullopt, {}, text.substr(0, text.rfind('\t'))};
        write_file(file_text());
        break;
      }
      case 2:
        note("not UTF-8");
        unreadable_ = true;
        unreadable_text_ = file_text() + "caf\xe9\n";
        write_file(unreadable_text_);
        break;
      default:
        note("too large");
        unreadable_ = true;
        unreadable_text_ = file_text() + std::string(frames::kMaxFramesFileBytes, '#') + '\n';
        write_file(unreadable_text_);
        break;
    }
  }

  void run_start(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    orv_xaml_set_quit_handler(on_quit_request);
    orv_xaml_set_status_item_handler(on_status_item);
    orv_xaml_set_window_state_handler(on_window_state);
    policy_ = static_cast<KeepRunning>(random_() % 3);
    note(fmt::format("start, policy {}", int(policy_)));
    orv_core::status::set_keep_running_policy(policy_);
    orv_core::status::apply_keep_running();
    ended_ = false;
    terminated_ = 0;
    orv_core::lifecycle::on_lifecycle(orv_core::lifecycle::LifecyclePhase::WillTerminate, [this] { ++terminated_; });
    orv_spec::AppConfig config;
    config.frame_key = "main";
    windows::install_window_config(config);
    wins_.clear();
    wins_.push_back({pipeline.root(), "main", &pipeline.window()});
    const std::optional<frames::WindowFrame> main_frame = remembered("main");
    windows::register_main_window(pipeline.root(), pipeline.scope());
    pipeline.settle();
    check_restored(wins_[0], main_frame);
    if (main_frame && main_frame->maximised) wins_[0].state = WindowState::Maximised;
    track_size(wins_[0]);
    pipeline.run_turns(turns, [this] { if (!ended_) step(); }, [this](const std::string& when) { check(when); });
    if (!ended_) {  // the user ends this start from the tray
      quit_from_tray();
      pipeline.settle();
      check("quit at the end");
    }
    pipeline_ = nullptr;
  }

  // Where the window is and the size its content is laid out at: what a
  // close saves.
  void track_size(ShellWin& win) {
    const auto frame = shell::backend_call([&](NodeOps& t) { return t.window_frame(win.root); });
    ASSERT_TRUE(frame.has_value());
    const orv_core::tree::Rect size = shell::tree_node_frame(win.root).value_or(*frame);
    win.x = frame->x;
    win.y = frame->y;
    win.width = size.width;
    win.height = size.height;
  }

  void check_restored(const ShellWin& win, const std::optional<frames::WindowFrame>& frame) {
    SCOPED_TRACE(fmt::format("{}: restoring {}", done_, win.key.value_or("")));
    const WindowState state = windows::window_state_untracked(win.root).value_or(WindowState::Normal);
    if (!frame) {
      EXPECT_EQ(state, WindowState::Normal);
      return;
    }
    EXPECT_EQ(state, frame->maximised ? WindowState::Maximised : WindowState::Normal);
    if (frame->maximised) return;
    const orv_ui::Size size = win.native->client_size();
    EXPECT_EQ(size.width, frame->width);
    EXPECT_EQ(size.height, frame->height);
    if (!visible(*frame)) return;
    const auto native = shell::backend_call([&](NodeOps& t) { return t.window_frame(win.root); });
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->x, frame->x);
    EXPECT_EQ(native->y, frame->y);
  }

  static bool visible(const frames::WindowFrame& f) {
    const std::vector<orv_core::Monitor> monitors = shell::backend_monitors();
    if (monitors.empty()) return true;
    for (const orv_core::Monitor& m : monitors) {
      const auto& a = m.work_area;
      const double across = std::min(f.x + f.width, a.x + a.width) - std::max(f.x, a.x);
      const double down = std::min(f.y + f.height, a.y + a.height) - std::max(f.y, a.y);
      if (across >= 64 && down >= 32) return true;
    }
    return false;
  }

  std::vector<std::size_t> open_windows() const {
    std::vector<std::size_t> out;
    for (std::size_t w = 0; w < wins_.size(); ++w)
      if (wins_[w].open) out.push_back(w);
    return out;
  }

  void save(const ShellWin& win) {
    if (!win.key || unreadable_) return;
    if (win.state == WindowState::Minimised || win.state == WindowState::FullScreen) return;
    std::erase_if(lines_, [&](const FramesLine& line) { return line.key == win.key; });
    frames::WindowFrame frame{win.x, win.y, win.width, win.height, win.state == WindowState::Maximised};
    lines_.push_back({win.key, frame, {}});
  }

  // The window went; the application ends when the last one did, unless
  // the policy keeps it running.
  void closed(std::size_t w) {
    wins_[w].open = false;
    if (open_windows().empty() && policy_ != KeepRunning::Always) ended_ = true;
  }

  void quit_from_tray() {
    note("tray quit");
    for (std::size_t w : open_windows()) {
      save(wins_[w]);
      wins_[w].open = false;
    }
    ended_ = true;
    on_status_item(1, 0);
  }

  void open_window() {
    const PiecePipeline::SecondWindow opened = pipeline_->open_second_window();
    ShellWin win{opened.root, std::nullopt, opened.native};
    if (chance(70)) win.key = chance(50) ? "notes" : "map";  // two windows may share a key
    note(fmt::format("open {} as {}", wins_.size(), win.key.value_or("-")));
    if (win.key) {
      const std::optional<frames::WindowFrame> frame = remembered(*win.key);
      windows::restore_window_frame(win.root, *win.key);
      pipeline_->settle();
      check_restored(win, frame);
      if (frame && frame->maximised) win.state = WindowState::Maximised;
    }
    track_size(win);
    wins_.push_back(win);
  }

  void step() {
    const std::vector<std::size_t> open = open_windows();
    if (open.empty()) {  // kept running with no window: the tray is all there is
      if (chance(30)) quit_from_tray();
      return;
    }
    const std::size_t w = open[pick(open.size())];
    ShellWin& win = wins_[w];
    switch (random_() % 8) {
      case 0:
        if (open.size() < 4) open_window();
        break;
      case 1:
        note(fmt::format("user closes {}", w));
        save(win);
        win.native->loop().user_close(*win.native);
        closed(w);
        break;
      case 2:  // the main window's close is the user's alone
        if (w == 0) break;
        note(fmt::format("request close {}", w));
        save(win);
        windows::request_close(win.root);
        closed(w);
        break;
      case 3: {
        if (win.state != WindowState::Normal) break;
        const bool off_screen = chance(15);
        const double x = off_screen ? 9000 : double(random_() % 400), y = double(random_() % 300);
        const double width = double(200 + random_() % 500), height = double(150 + random_() % 400);
        note(fmt::format("frame {} {},{} {}x{}", w, x, y, width, height));
        shell::backend_call([&](NodeOps& t) {
          t.apply_window_spec(win.root, orv_core::tree::AnyValue::of(windows::WindowChange(windows::ContentSizeChange{
                                            orv_geometry::Size{width, height}, orv_geometry::Point{x, y}})));
        });
        pipeline_->settle();
        track_size(win);
        break;
      }
      case 4: {
        const WindowState states[] = {WindowState::Normal, WindowState::Maximised, WindowState::Minimised};
        const WindowState state = states[pick(3)];
        note(fmt::format("state {} {}", w, int(state)));
        windows::set_window_state(win.root, state);
        win.state = state;
        pipeline_->settle();
        track_size(win);
        break;
      }
      case 5:
        if (chance(30)) quit_from_tray();
        break;
      default: pipeline_->settle(); break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("{}: {}", when, done_));
    std::vector<NodeId> open;
    for (std::size_t w : open_windows()) open.push_back(wins_[w].root);
    EXPECT_EQ(windows::window_ids(), open) << "the registered windows";
    EXPECT_EQ(terminated_, ended_ ? 1 : 0) << "the application ended";
  }

  std::mt19937_64 random_;
  std::filesystem::path file_;
  PiecePipeline* pipeline_ = nullptr;
  KeepRunning policy_ = KeepRunning::Auto;
  std::vector<ShellWin> wins_;
  std::vector<FramesLine> lines_;
  bool unreadable_ = false;
  std::string unreadable_text_;
  bool ended_ = false;
  int terminated_ = 0;
  std::string done_;
};

TEST(ShellServicesModel, TheKeepRunningPolicyAndTheRememberedFramesFollowTheModel) {
  for_each_model_seed(30, [&](std::uint64_t seed) {
    const orv::testing::TempFolder folder{"orv-shell-model"};
    orv::testing::ScopedEnv env;
    env.set("ORV_DATA_DIR", folder.path().string());
    ShellServicesModel(seed, folder.path() / "config" / frames::kFramesFileName).run(4, 40);
  });
}

// The main window closes first and a second window stays: its own close
// comes back as a post, which must still run once the main window is gone.
TEST(ShellServices, ASecondWindowLeftOpenClosesAfterTheMainWindowAndEndsTheApplication) {
  std::thread([] {
    PiecePipeline pipeline;
    orv_xaml_set_window2_handlers(on_window2_resized, on_window2_close, on_window2_active);
    orv_xaml_set_quit_handler(on_quit_request);
    int terminated = 0;
    orv_core::lifecycle::on_lifecycle(orv_core::lifecycle::LifecyclePhase::WillTerminate, [&] { ++terminated; });
    orv_core::status::apply_keep_running();  // automatic, with no status item
    windows::register_main_window(pipeline.root(), pipeline.scope());
    const PiecePipeline::SecondWindow opened = pipeline.open_second_window();
    orv_ui::Window* second = opened.native;
    pipeline.window().loop().user_close(pipeline.window());
    pipeline.settle();
    EXPECT_EQ(windows::window_ids(), std::vector<NodeId>{opened.root});
    EXPECT_EQ(terminated, 0);
    second->loop().user_close(*second);
    pipeline.settle();
    EXPECT_EQ(windows::window_ids(), std::vector<NodeId>{});
    EXPECT_EQ(terminated, 1);
  }).join();
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
