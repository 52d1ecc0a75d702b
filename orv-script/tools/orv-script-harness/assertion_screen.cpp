#include "assertion_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "orv/base/registry.hpp"
#include "orv/core/ambient/window_ambient.hpp"
#include "orv/core/element_id/declarations.hpp"
#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/present/presentation.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/window_size.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/node_ops.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/script/tree_access.hpp"
#include "orv/script_protocol/records.hpp"
#include "orv/ui/bitmap.hpp"
#include "orv/ui/png.hpp"

namespace orv_script::harness {
namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;

orv::testing::FakeBackend* g_fake = nullptr;
bool g_screen_on = false;
bool g_prompt = false;

bool switched_on(const char* name) {
  const char* value = std::getenv(name);
  return value && std::string_view(value) == "1";
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The snapshot: white, with the swatch's window area in red 250,0,0, as a
// capture of the content at the picture's scale would show it.
void paint_snapshot(NodeId swatch) {
  // Where sample_pixel looks for it.
  const auto area = orv_script::tree_access::window_frame(swatch);
  const auto root = orv_script::tree_access::main_root_frame();
  if (!area || !root) return;
  // A quarter of the window's size: the whole content, wherever the swatch
  // ends up among the other elements.
  constexpr double kScale = 0.25;
  orv_ui::Bitmap picture = orv_ui::Bitmap::blank(std::max(1, static_cast<int>(std::ceil(root->width * kScale))),
                                                 std::max(1, static_cast<int>(std::ceil(root->height * kScale))));
  const double scale = picture.width / root->width;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const double lx = (x + 0.5) / scale, ly = (y + 0.5) / scale;
      const bool red = lx >= area->x && lx < area->x + area->width && ly >= area->y && ly < area->y + area->height;
      std::uint8_t* p = picture.pixel(x, y);  // blue, green, red, alpha
      p[0] = p[1] = red ? 0 : 255;
      p[2] = red ? 250 : 255;
      p[3] = 255;
    }
  if (auto png = orv_ui::encode_png(picture)) g_fake->snapshot_bytes = std::move(*png);
}

std::string size_class_text() {
  const orv_core::ambient::MaybeSizeClass current = orv_core::ambient::current_size_class();
  if (!current) return "none";
  return std::string(orv_script_protocol::display_name(static_cast<orv_script_protocol::WidthClass>(current->width))) +
         " " +
         std::string(orv_script_protocol::display_name(static_cast<orv_script_protocol::HeightClass>(current->height)));
}

void ask_for_a_trip_name() {
  orv_spec::PromptRequest prompt;
  prompt.title = "Trip name";
  orv_core::shell::spawn_task(
      [future = std::optional<orv_core::present::PresentFuture>(),
       request = orv_spec::PresentRequest{prompt}](const orv_async::Waker& waker) mutable -> orv_core::shell::TaskPoll {
        if (!future) future = orv_core::present::present(request);
        auto answer = future->poll(waker);
        if (answer.is_pending()) return orv_async::pending;
        const auto* text = std::get_if<orv_spec::DialogAnswerText>(&answer.value());
        say("prompt answered: " + (text ? "text " + text->text : std::string("no text")));
        return orv_core::shell::done;
      });
}

}  // namespace

void prepare_assertion_screen(orv::testing::FakeBackend& fake, orv_spec::AppConfig& config) {
  g_fake = &fake;
  g_screen_on = switched_on("ORV_HARNESS_ASSERTIONS");
  g_prompt = switched_on("ORV_HARNESS_PROMPT");
  // Read as ORV_WINDOW is: a side that is not a positive finite number
  // leaves the default, and a huge one is capped, since the snapshot holds
  // the whole window's pixels.
  if (const char* text = std::getenv("ORV_HARNESS_WINDOW")) {
    if (const auto size = orv_core::shell::parse_window_size(text)) config.window_size = {size->width, size->height};
  }
  if (const char* names = std::getenv("ORV_HARNESS_WITHHOLD")) {
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');) fake.withheld.insert(name);
  }
  if (switched_on("ORV_HARNESS_NO_SNAPSHOTS"))
    fake.set_capability(orv_core::Cap::Snapshot, orv_core::Support::Unsupported);
  fake.native_sizes["orv.harness_swatch"] = {120, 60};
  fake.native_sizes["orv.harness_wide"] = {201.5, 20};
  fake.native_sizes["orv.toggle"] = {50, 30};
}

void add_assertion_screen(NodeId stack, orv_reactive::Scope scope) {
  if (g_prompt) orv_reactive::post_delayed(300, ask_for_a_trip_name);
  if (!g_screen_on) return;
  const NodeId swatch = orv_core::shell::backend_call([&](NodeOps& tree) {
    auto leaf = [&](std::string_view kind, std::string id, orv_core::AnyValue props = {}) {
      const NodeId node =
          tree.create_node(kind, std::move(props), orv_core::layout::native_leaf_layout(), {}, true, false, scope);
      tree.append_child(stack, node);
      tree.set_element_id(node, std::move(id));
      return node;
    };
    const NodeId red = leaf("orv.harness_swatch", "swatch");
    leaf("orv.harness_wide", "wide");
    const NodeId toggle = leaf("orv.toggle", "switch", orv_core::AnyValue::of(orv_core::tree::ToggleProps{.on = 1}));
    auto& described = g_fake->accessibility_answers[*tree.native_view(toggle)];
    described.described = true;
    described.identifier = "switch";
    described.checked = true;
    if (const std::optional<NodeId> go = tree.find_by_element_id("go")) {
      auto& button = g_fake->accessibility_answers[*tree.native_view(*go)];
      // The native side names it by its accessibility label, but reports no
      // identifier: the one thing the audit should find.
      button.described = true;
      button.name = "Go now";
    }
    return red;
  });
  orv_reactive::with_scope(scope, [&] {
    orv_pieces::dress(orv_pieces::leaves::LabelPiece(orv_pieces::leaves::TextSource::computed(size_class_text)))
        .id("size")
        .build({stack});
  });
  orv_core::shell::tree_layout_if_dirty();
  paint_snapshot(swatch);
}

}  // namespace orv_script::harness

using orv_core::element_id::DeclarationEntry;
using orv_core::element_id::DECLARATIONS;
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"swatch", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"wide", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"switch", "orv-script-harness", "1.0.0", "", 0, false});
ORV_REGISTER(DECLARATIONS, DeclarationEntry{"size", "orv-script-harness", "1.0.0", "", 0, false});
