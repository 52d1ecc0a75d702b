// winui_smoke: starts the shell over this backend and whatever shim the
// program links (the real one on the headless driver, in its test) with a
// tiny root view, and reports, one plain line each, what start-up did: the
// window's content size, the root view built, the first layout with the
// button's frame, every URL opened, the tap on the button (element id "go")
// and the end of the loop. An autodrive "shot" writes the window's picture;
// the loop ends once the autodrive script ran, or right after start-up
// without one.
//
//   ORV_DISPLAY_DRIVER=headless ORV_WINDOW=800x600 ORV_OPEN_URL=orvtravel://trip/3
//     ORV_AUTODRIVE='go:tap;shot:/tmp/shot.png' winui_smoke

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fmt/format.h>

#include "orv/base/program_args.hpp"
#include "orv/base/program_output.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/core/urls/open_urls.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/toolkit_winui/winui_start.hpp"

namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Ends the loop after the work queued before it.
void quit_later() {
  orv_core::shell::main_poster_call([] { orv_core::shell::backend_call([](NodeOps& tree) { tree.quit(); }); });
}

void root_view(NodeId parent) {
  const NodeId button = orv_core::shell::backend_call([&](NodeOps& tree) {
    const auto owner = orv_reactive::Scope::current();
    const NodeId stack = tree.create_node("orv.container", {}, orv_core::layout::padding_layout({16, 16, 16, 16}),
                                          {}, false, false, owner);
    tree.append_child(parent, stack);
    orv_core::tree::ButtonProps props;
    props.title = "Go";
    const NodeId button = tree.create_node("orv.button", orv_core::tree::AnyValue::of(std::move(props)),
                                           orv_core::layout::native_leaf_layout(), {}, true, false, owner);
    tree.append_child(stack, button);
    tree.set_element_id(button, "go");
    if (const auto size = tree.main_window_content_size())
      say(fmt::format("window {}x{}", size->width, size->height));
    return button;
  });
  orv_core::shell::add_tap_callback(button, [] {
    say("tapped go");
    quit_later();  // after the rest of the script (the shot) ran
  });
  say("root view built");
  // Posted now, run once the ready step (and its first layout) is over.
  orv_core::shell::main_poster_call([button] {
    const auto frame = orv_core::shell::backend_call([&](NodeOps& tree) { return tree.frame(button); });
    say(frame ? fmt::format("first layout done: go at {} {} {} {}", frame->x, frame->y, frame->width, frame->height)
              : std::string("first layout done: go has no frame"));
    if (std::getenv("ORV_AUTODRIVE") == nullptr) quit_later();
  });
}

int run_program(int argc, char** argv) {
  constexpr std::string_view kUsage = "usage: winui_smoke   (reads ORV_WINDOW, ORV_OPEN_URL, ORV_AUTODRIVE, ORV_LOG, ORV_DISPLAY_DRIVER)\n";
  const auto args = orv::read_program_args_or_status("winui_smoke", kUsage, argc, argv);
  if (!args) return args.error();
  if (!args->operands.empty()) return orv::usage_error("winui_smoke", "unexpected operand " + args->operands[0], kUsage);
  orv_core::urls::add_url_handler([](std::string_view url) {
    say("opened URL " + std::string(url));
    return true;
  });
  orv_toolkit_winui::WinuiStart backend;
  orv_spec::AppConfig config = orv_spec::app_config_default();
  config.title = "WinUI smoke";
  orv_core::shell::run_app(std::move(config), backend, root_view);
  say("loop ended with code 0");
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return orv::finish_output("winui_smoke", run_program(argc, argv)); }
