// shell_smoke: starts the shell over the FakeBackend with a tiny root view
// and reports, one plain line each, what start-up did: the window size, the
// root view built under the main root, the first layout, every URL opened,
// every tap on the button (element id "go") with the loop's virtual time,
// and the end of the loop. The termination summary goes to the log.
//
//   ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3 ORV_AUTODRIVE=go:tap shell_smoke

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "orv/base/program_args.hpp"
#include "orv/base/program_output.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/testing/fake_start.hpp"

namespace {

using orv_core::tree::NodeId;

// Flushed line by line, so the lines keep their place among the log's.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

orv::testing::FakeStart* g_backend = nullptr;

// A padded container with one button, owned by the root view's scope.
void root_view(NodeId parent) {
  const NodeId button = orv_core::shell::backend_call([&](orv_core::tree::NodeOps& tree) {
    const auto owner = orv_reactive::Scope::current();
    const NodeId stack =
        tree.create_node("orv.container", {}, orv_core::layout::padding_layout({16, 16, 16, 16}), {},
                         false, false, owner);
    tree.append_child(parent, stack);
    const NodeId button = tree.create_node("orv.button", {}, orv_core::layout::native_leaf_layout(),
                                           {}, true, false, owner);
    tree.append_child(stack, button);
    tree.set_element_id(button, "go");
    return button;
  });
  orv_core::shell::add_tap_callback(button, [] {
    say("tapped go at " + std::to_string(g_backend->fake().now_ms()) + " ms");
  });
  say("root view built");
}

int run_program(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: shell_smoke   (reads ORV_WINDOW, ORV_OPEN_URL, ORV_AUTODRIVE, ORV_LOG)\n";
  const auto args = orv::read_program_args_or_status("shell_smoke", kUsage, argc, argv);
  if (!args) return args.error();
  if (!args->operands.empty()) return orv::usage_error("shell_smoke", "unexpected operand " + args->operands[0], kUsage);
  orv_core::urls::add_url_handler([](std::string_view url) {
    say("opened URL " + std::string(url));
    return true;
  });
  orv::testing::FakeStart backend(say);
  g_backend = &backend;
  orv_spec::AppConfig config = orv_spec::app_config_default();
  config.title = "Shell smoke";
  orv_core::shell::run_app(std::move(config), backend, root_view);
  const std::uint64_t late = orv_core::shell::spawn_task(
      [](const orv_async::Waker&) -> orv_core::shell::TaskPoll { return orv_async::pending; });
  orv_core::shell::lifecycle_event(8);  // as the exit hook would: nothing more happens
  say("terminated; a task spawned now gets id " + std::to_string(late));
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("shell_smoke", run_program(argc, argv)); }
