// orv-script-harness: a small application over the FakeBackend, run in real
// time, for driving the automation engine from outside. Its window holds a
// label "greeting" (built as a LabelPiece) and a button "go" labelled
// "Go now" whose probe handler prints every event it receives. Routes: "home"; "late", which
// adds the label "late" 300 ms after it opens; "stall", which blocks the UI
// thread for 10 s 50 ms after it opens. Snapshots are a real PNG. Three
// conformance tests are registered (conformance_tests.cpp).
//
//   ORVSCRIPT_PORT=18123 ORVSCRIPT_TOKEN=<16 bytes or more> orv-script-harness [seconds]
//
// It prints "ready" once the window is up, answers a line "state" on stdin
// with what its elements show, and ends after `seconds` (default 120) or
// when stdin closes. ORV_RECORD and ORV_LOG_ACTIONS work as in any app.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "conformance_tests.hpp"
#include "input_fixture.hpp"
#include "orv/base/number.hpp"
#include "orv/base/program_args.hpp"
#include "orv/base/registry.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/layout/stack_flow.hpp"
#include "orv/core/nav/route_table.hpp"
#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/script/script_start.hpp"
#include "orv/testing/describe_event.hpp"
#include "orv/testing/fake_start.hpp"
#include "orv/ui/bitmap.hpp"
#include "orv/ui/png.hpp"
#include "assertion_screen.hpp"

namespace {

using orv_core::element_id::DECLARATIONS;
using orv_core::element_id::DeclarationEntry;
using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class ProbeHandler final : public orv_core::tree::NodeHandler {
 public:
  explicit ProbeHandler(std::string id) : id_(std::move(id)) {}
  void handle(const orv_core::tree::NativeEvent& event) override {
    say("probe " + id_ + " " + orv::testing::describe_event(event));
  }

 private:
  std::string id_;
};

// A 64 by 48 picture in two colours, so a capture decodes to real pixels.
std::vector<std::uint8_t> snapshot_picture() {
  orv_ui::Bitmap bitmap = orv_ui::Bitmap::blank(64, 48);
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      std::uint8_t* p = bitmap.pixel(x, y);
      p[0] = x < 32 ? 200 : 20;
      p[1] = 60;
      p[2] = y < 24 ? 220 : 40;
      p[3] = 255;
    }
  auto png = orv_ui::encode_png(bitmap);
  if (!png) {
    say("cannot encode the snapshot picture");
    std::exit(1);
  }
  return std::move(*png);
}

struct Screen {
  NodeId stack;
  orv_reactive::Scope scope;
  std::string route = "home";
};
Screen g_screen;

void add_label(std::string text, std::string id) {
  orv_reactive::with_scope(g_screen.scope, [&] {
    orv_pieces::dress(orv_pieces::leaves::LabelPiece(std::move(text))).id(std::move(id)).build({g_screen.stack});
  });
  // Outside a reactive turn nothing else lays the new node out.
  orv_core::shell::tree_layout_if_dirty();
}

void register_routes() {
  orv_core::nav::Router router;
  router.open = [](std::string_view segment) {
    const std::string target = segment.empty() ? "home" : std::string(segment);
    if (target != "home" && target != "late" && target != "stall") return false;
    g_screen.route = target;
    // As a navigation piece does: the new path with the title of what was chosen.
    const std::string title = target == "home" ? "Home" : target == "late" ? "Late arrivals" : "Stall";
    orv_core::nav::set_current_path(orv_core::nav::current_route_path().value_or(""), title);
    if (target == "late")
      orv_reactive::post_delayed(300, [] { add_label("I came late", "late"); });
    if (target == "stall")
      orv_reactive::post_delayed(50, [] {
        say("stalling");
        std::this_thread::sleep_for(std::chrono::seconds(10));
        say("stall over");
      });
    return true;
  };
  router.enabled = [] { return true; };
  router.current_segment = [] { return g_screen.route; };
  router.path = [] { return std::vector<std::string>{g_screen.route}; };
  orv_core::nav::register_router(std::move(router));
}

void root_view(NodeId parent) {
  const auto owner = orv_reactive::Scope::current();
  orv_core::shell::backend_call([&](NodeOps& tree) {
    const NodeId stack = tree.create_node("orv.container", {}, orv_core::layout::stack_layout({.spacing = 8}), {},
                                          false, false, owner);
    tree.append_child(parent, stack);
    g_screen.stack = stack;
    const NodeId go =
        tree.create_node("orv.button", {}, orv_core::layout::native_leaf_layout(), {}, true, false, owner);
    tree.append_child(stack, go);
    tree.set_element_id(go, "go");
    orv_spec::NodeProps label;
    label.label = "Go now";
    tree.merge_node_props(go, std::move(label));
    tree.add_handler(go, std::make_shared<ProbeHandler>("go"));
  });
  g_screen.scope = owner;
  add_label("Hello", "greeting");
  harness::build_input_fixture(g_screen.stack, owner, say);
  register_routes();
  orv_script::harness::add_assertion_screen(g_screen.stack, g_screen.scope);
  // The first pump of a real application publishes its start route before
  // anyone acts; the harness has not pumped yet, so it publishes it here.
  orv_core::nav::refresh_current_path();
  orv_reactive::post_to_main([] { say("ready"); });
}

// One line per element of `kStateIds` with what it shows, then the route,
// so that a driver can compare two runs.
constexpr std::string_view kStateIds[] = {"field", "picker", "go", "greeting"};
void say_state() {
  for (std::string_view id : kStateIds) {
    const auto values = orv_core::shell::backend_call([&](NodeOps& tree) {
      const auto node = tree.find_by_element_id(id);
      return node ? tree.node_values(*node) : std::nullopt;
    });
    if (!values) {
      say(fmt::format("state {} missing", id));
      continue;
    }
    say(fmt::format("state {} text={:?} number={} index={} on={}", id, values->text, values->number, values->index,
                    values->state));
  }
  say("state route " + orv_core::nav::current_route_path().value_or("(none)"));
}

}  // namespace

ORV_REGISTER(DECLARATIONS, DeclarationEntry{"greeting", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"go", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"late", "orv-script-harness", "1.0.0", "", 0, false});

namespace {

constexpr std::string_view kUsage =
    "usage: orv-script-harness [SECONDS]\n"
    "Runs the harness application for SECONDS (default 120) or until standard\n"
    "input closes, with its script server on ORVSCRIPT_PORT and ORVSCRIPT_TOKEN.\n";

}  // namespace

int main(int argc, char** argv) {
  const auto args = orv::read_program_args(argc, argv, {});
  if (!args) return orv::usage_error("orv-script-harness", args.error(), kUsage);
  if (args->help) {
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  if (args->operands.size() > 1) return orv::usage_error("orv-script-harness", "expected at most SECONDS", kUsage);
  int seconds = 120;
  if (!args->operands.empty()) {
    const auto given = orv::number::parse_int<int>(args->operands[0]);
    if (!given || *given < 1) return orv::usage_error("orv-script-harness", "SECONDS must be a positive whole number", kUsage);
    seconds = *given;
  }
  // Never destroyed: the stdin reader's, the web engine's and the script
  // server's threads may still post to it while the process exits.
  static auto* const kept_loop = new orv::testing::UiLoop;
  orv::testing::UiLoop& loop = *kept_loop;
  orv::testing::FakeStart backend(loop, std::chrono::seconds(seconds), say);
  backend.fake().native_sizes["orv.label"] = {160, 20};
  // Text measures 8 units a byte by 20.
  backend.fake().text_measurer = [](std::string_view text, double) {
    orv_spec::TextMetrics metrics;
    metrics.layout_width = metrics.ink_width = 8.0 * static_cast<double>(text.size());
    metrics.layout_height = metrics.ink_height = 20;
    metrics.baseline = 16;
    return std::optional<orv_spec::TextMetrics>(metrics);
  };
  backend.fake().snapshot_bytes = snapshot_picture();
  // The driver ends the harness by closing its stdin; a line "state" asks
  // for what the elements show.
  std::thread([] {
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
      if (std::string_view(line) == "state\n") kept_loop->post(say_state);
    }
    kept_loop->post([] { orv_core::shell::with_tree([](NodeOps& tree) { tree.quit(); }); });
  }).detach();
  orv_script::install_script_start();
  harness::prepare_input_fixture(backend.fake());
  orv_spec::AppConfig config = orv_spec::app_config_default();
  orv_script::harness::prepare_assertion_screen(backend.fake(), config);
  orv_script::harness::prepare_conformance_tests(backend.fake());
  config.title = "Script harness";
  config.locales = orv_spec::LocaleConfig{.default_locale = "en"};
  orv_core::shell::run_app(std::move(config), backend, root_view);
  say("ended");
  return 0;
}
