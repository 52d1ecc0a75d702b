#pragma once
// The start of the FakeBackend, as winui_start drives a backend: named
// "mock", its post queue as the UI loop, and a run that reports the window,
// hands the backend to the window-ready step and runs the virtual loop until
// nothing is left. Shared by shell_smoke, the start-up tests and programs
// driven from outside.
//
// Given a UiLoop, the start runs in real time instead: posts from any thread
// go to that loop, the fake's own posts, delayed posts and frames follow a
// 16 ms tick, and the run lasts until quit() (or the loop's time limit).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/ui_loop.hpp"

namespace orv::testing {

class FakeStart final : public orv_core::shell::BackendStart {
 public:
  explicit FakeStart(std::function<void(const std::string&)> say = [](const std::string&) {})
      : backend_(std::make_unique<FakeBackend>()), fake_(backend_.get()), say_(std::move(say)) {
    fake_->native_sizes["orv.button"] = {120, 32};
  }

  // The shell keeps its tree until the process ends; this stand-in for the
  // platform takes it down with itself, so leak checks see a clean exit.
  FakeStart(UiLoop& loop, std::chrono::milliseconds limit,
            std::function<void(const std::string&)> say = [](const std::string&) {})
      : FakeStart(std::move(say)) {
    loop_ = &loop;
    limit_ = limit;
  }

  ~FakeStart() override {
    // The loop posts reach the fake (or the loop) by pointer: a worker that
    // posts once they are gone finds its call dropped, as the platform's
    // loop turns posts down once it has ended.
    orv_core::shell::set_ui_loop_post({.post_main = [](orv_reactive::OneShot) {},
                                       .post_delayed = [](std::uint32_t, orv_reactive::OneShot) {}});
    orv_core::shell::set_backend_event_source({});
    if (orv_core::shell::tree_installed())
      orv_core::shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
  }
  FakeStart(const FakeStart&) = delete;
  FakeStart& operator=(const FakeStart&) = delete;

  FakeBackend& fake() { return *fake_; }
  // The configuration and the renderer map the backend was started with.
  std::optional<orv_spec::AppConfig> config_seen;
  orv_spec::RendererMap renderers_seen;

  std::string_view name() const override { return "mock"; }

  orv_core::shell::UiLoopPost loop_post() override {
    if (loop_) {
      return {
          .post_main = [loop = loop_](orv_reactive::OneShot call) { loop->post(std::move(call)); },
          .post_delayed =
              [loop = loop_](std::uint32_t ms, orv_reactive::OneShot call) {
                loop->post_delayed(std::chrono::milliseconds(ms), std::move(call));
              },
      };
    }
    return {
        .post_main = [fake = fake_](orv_reactive::OneShot call) { fake->post_main(std::move(call)); },
        .post_delayed = [fake = fake_](std::uint32_t ms,
                                       orv_reactive::OneShot call) {
          fake->post_delayed(ms, std::move(call));
        },
    };
  }

  void run(orv_spec::RendererMap renderers, const orv_spec::AppConfig& config,
           WindowReady ready) override {
    renderers_seen = std::move(renderers);
    config_seen = config;
    const orv_core::NativeHandle root = fake_->make_root_view();
    orv_core::shell::set_backend_event_source([fake = fake_] { return fake->take_events(); });
    say_("window " + std::to_string(static_cast<int>(config.window_size.width)) + "x" +
        std::to_string(static_cast<int>(config.window_size.height)));
    ready(std::move(backend_), root, config.window_size.width, config.window_size.height);
    const bool dirty = orv_core::shell::with_tree([](orv_core::tree::NodeOps& tree) {
      return dynamic_cast<orv_core::tree::Tree&>(tree).layout_dirty();
    });
    say_(std::string("first layout ") + (dirty ? "missing" : "done"));
    for (const std::string& call : fake_->calls_of("set_view_frame")) say_("  " + call);
    say_("native tree:\n" + fake_->dump(root));
    const int code = loop_ ? run_real_time() : fake_->run_until_quit();
    say_("loop ended at " + std::to_string(fake_->now_ms()) + " ms with code " + std::to_string(code));
  }

 private:
  static constexpr std::uint64_t kTickMs = 16;

  void tick() {
    fake_->run_posted();
    fake_->advance_ms(kTickMs);
    fake_->fire_frames(static_cast<double>(fake_->now_ms()) / 1000.0);
    loop_->post_delayed(std::chrono::milliseconds(kTickMs), [this] { tick(); });
  }
  int run_real_time() {
    tick();
    loop_->run_until([this] { return fake_->quit_requested(); }, limit_);
    return 0;
  }

  std::unique_ptr<FakeBackend> backend_;
  orv::testing::FakeBackend* fake_;
  std::function<void(const std::string&)> say_;
  UiLoop* loop_ = nullptr;
  std::chrono::milliseconds limit_{0};
};

}  // namespace orv::testing
