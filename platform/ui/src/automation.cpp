#include "orv/ui/automation.hpp"

#include <algorithm>
#include <cmath>

#include "builtin_texts.hpp"
#include "nesting.hpp"

namespace orv_ui {
namespace {

// Controls whose peer takes its name from the text they show when they
// were given none: a button reads "Save", a list row its label.
bool named_by_content(Kind kind) {
  switch (kind) {
    case Kind::button:
    case Kind::toggle_button:
    case Kind::check_box:
    case Kind::radio_button:
    case Kind::list_view_item:
    case Kind::combo_box_item: return true;
    default: return false;
  }
}

std::string text_of(const Element& block) {
  if (block.runs().empty()) return block.get_string(Prop::text);
  std::string text;
  for (const TextRun& run : block.runs()) text += run.text;
  return text;
}

thread_local int content_depth = 0;

// The first text shown under `e`, depth first, skipping what is collapsed
// and what lies past the nesting limit, which is not drawn.
std::string content_text(const Element& e) {
  const NestingLevel level(content_depth);
  if (!level.entered()) return {};
  for (const auto& child : e.children()) {
    if (is_collapsed(*child)) continue;
    if (child->kind() == Kind::text_block) return text_of(*child);
    if (std::string text = content_text(*child); !text.empty()) return text;
  }
  return {};
}

}  // namespace

std::string name_from_content(const Element& content) {
  return content.kind() == Kind::text_block ? text_of(content) : content_text(content);
}

AutomationPeer automation_peer(const Element& e) {
  AutomationPeer peer;
  peer.name = e.get_string(Prop::automation_name);
  if (peer.name.empty()) peer.name = builtin_name_of(e);
  if (peer.name.empty() && named_by_content(e.kind())) peer.name = content_text(e);
  // A text reads out what it shows.
  if (peer.name.empty() && e.kind() == Kind::text_block) peer.name = text_of(e);
  peer.automation_id = e.get_string(Prop::name);
  peer.help_text = e.get_string(Prop::automation_help_text);
  peer.item_status = e.get_string(Prop::automation_item_status);
  peer.control_type = e.get_string(Prop::automation_control_type);
  peer.heading_level = int(std::clamp<std::int64_t>(e.get_int(Prop::automation_heading_level), 0, 9));
  peer.raw_view = e.get_bool(Prop::automation_raw_view);
  if (e.has(kToggle)) {
    Value state = e.get(Prop::is_checked);
    if (auto* on = std::get_if<bool>(&state)) peer.toggled = *on;
  }
  if (e.has(kRange) && !(e.kind() == Kind::progress_bar && e.get_bool(Prop::is_indeterminate))) {
    peer.range_value = e.get_double(Prop::range_value);
    peer.range_minimum = e.get_double(Prop::minimum);
    peer.range_maximum = e.get_double(Prop::maximum);
  }
  if (e.has(kControl)) peer.enabled = e.is_enabled_in_tree();
  if (e.window() && shows_anywhere(e)) {
    const Matrix m = e.transform_to_window();
    const Size s = e.actual_size();
    const Point a = m.apply({0, 0}), b = m.apply({s.width, s.height});
    peer.bounds = Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
  }
  return peer;
}

}  // namespace orv_ui
