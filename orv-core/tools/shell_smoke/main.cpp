// shell_smoke: starts the shell over the FakeBackend with a tiny root view
// and reports, one plain line each, what start-up did: the window size, the
// root view built under the main root, the first layout, every URL opened,
// and the end of the loop.
//
//   ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3 ORV_AUTODRIVE=shot:x.png shell_smoke

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "orv/core/layout/node_layout.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/testing/fake_backend.hpp"

namespace {

using orv_core::shell::BackendStart;
using orv_core::shell::UiLoopPost;
using orv_core::tree::NodeId;

void say(const std::string& line) { std::printf("%s\n", line.c_str()); }

class FakeStart final : public BackendStart {
 public:
  FakeStart() : backend_(std::make_unique<orv::testing::FakeBackend>()), fake_(backend_.get()) {}

  std::string_view name() const override { return "mock"; }

  UiLoopPost loop_post() override {
    return {
        .post_main = [fake = fake_](orv_reactive::OneShot call) { fake->post_main(std::move(call)); },
        .post_delayed = [fake = fake_](std::uint32_t ms,
                                       orv_reactive::OneShot call) {
          fake->post_delayed(ms, std::move(call));
        },
    };
  }

  void run(const orv_spec::AppConfig& config, WindowReady ready) override {
    const orv_core::NativeHandle root = fake_->make_root_view();
    orv_core::shell::set_backend_event_source([fake = fake_] { return fake->take_events(); });
    say("window " + std::to_string(static_cast<int>(config.window_size.width)) + "x" +
        std::to_string(static_cast<int>(config.window_size.height)));
    ready(std::move(backend_), root, config.window_size.width, config.window_size.height);
    const bool dirty = orv_core::shell::with_tree([](orv_core::tree::NodeOps& tree) {
      return dynamic_cast<orv_core::tree::Tree&>(tree).layout_dirty();
    });
    say(std::string("first layout ") + (dirty ? "missing" : "done"));
    say("native tree:\n" + fake_->dump(root));
    const int code = fake_->run_until_quit();
    say("loop ended at " + std::to_string(fake_->now_ms()) + " ms with code " + std::to_string(code));
  }

 private:
  std::unique_ptr<orv::testing::FakeBackend> backend_;
  orv::testing::FakeBackend* fake_;
};

// A container with one button, owned by the root view's scope.
void root_view(NodeId parent) {
  orv_core::shell::backend_call([&](orv_core::tree::NodeOps& tree) {
    const auto owner = orv_reactive::Scope::current();
    const NodeId stack = tree.create_node("orv.container", {}, orv_core::layout::native_leaf_layout(),
                                          {}, false, false, owner);
    tree.append_child(parent, stack);
    const NodeId button = tree.create_node("orv.button", {}, orv_core::layout::native_leaf_layout(),
                                           {}, true, false, owner);
    tree.append_child(stack, button);
  });
  say("root view built");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    say("usage: shell_smoke   (reads ORV_WINDOW, ORV_OPEN_URL, ORV_AUTODRIVE, ORV_LOG)");
    return 0;
  }
  orv_core::urls::add_url_handler([](std::string_view url) {
    say("opened URL " + std::string(url));
    return true;
  });
  FakeStart backend;
  orv_spec::AppConfig config = orv_spec::app_config_default();
  config.title = "Shell smoke";
  orv_core::shell::run_app(std::move(config), backend, root_view);
  say("terminated");
  return 0;
}
