/*
 * Writes descriptions onto elements as automation properties and reads element state back into
 * plain records. The full query asks the automation peer for name, status, id, heading level and
 * control type, then adds text, value, check state and bounds from the element itself. Both
 * queries place an element by walking its parents up to a root canvas of a window the host
 * records. Announcements go to one process-wide list, with the first control or text element of
 * the main window as their source.
 */
#include "semantics.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "animations.hpp"
#include "buttons.hpp"
#include "containers.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/automation.hpp"
#include "orv/ui/brush.hpp"
#include "pickers.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// A heading is carried by its level rather than by a control type, so its slot in kRoleWords is
// empty.
constexpr uint32_t kHeadingRole = 5;
constexpr int kAnnounceDepth = 15;
constexpr const char* kAnnounceActivity = "orv-announce";

// The localized control type each role writes; "tab" and "tab list" are
// written but not read back.
constexpr std::array<std::string_view, 13> kRoleWords = {
    "", "button", "toggle switch", "slider", "text box", "", "image", "progress bar", "group", "tree", "tree item",
    "tab", "tab list"};
// The index of "tree item". An element written as "tab" (11) therefore reads back as role 0.
constexpr uint32_t kLastReadRole = 10;

int32_t role_of(std::string_view control_type) {
  if (control_type.empty()) return 0;
  for (uint32_t role = 1; role <= kLastReadRole; ++role)
    if (role != kHeadingRole && kRoleWords[role] == control_type) return int32_t(role);
  return 0;
}

// Folds an empty string into null, so a reader of the record sees one form of "absent".
char* copy_or_null(std::string_view text) { return text.empty() ? nullptr : malloc_text(text); }

// The content root of a window of the shim's that `e` lies in, or null;
// `hidden` tells whether anything on the way was collapsed, a closed
// disclosure's content and a closed inspector's pane included, or `e` lies
// in a closed popup: they show it nowhere.
const Element* window_root_of(const Element& e, bool& hidden) {
  Host& h = host();
  // A window counts by either of two canvases; the walk below stops at the inner one it meets
  // first.
  auto is_root = [&](const Element* at) {
    if (h.main_record && (at == h.main_record->content_canvas.get() || at == h.main_record->root_canvas.get()))
      return true;
    for (const auto& [window, record] : h.windows.secondary)
      if (at == record->core_root.get() || at == record->root_canvas.get()) return true;
    return false;
  };
  // Overwrites whatever the caller passed in, and may be true even when no root is found.
  hidden = orv_ui::in_closed_popup(e);
  for (const Element* at = &e; at; at = at->parent()) {
    // Tested before the root check, so a collapsed root canvas hides its content too.
    if (orv_ui::is_collapsed(*at)) hidden = true;
    if (is_root(at)) return at;
  }
  return nullptr;
}

// Maps through window coordinates into the root's. A flip can put the second corner left of or
// above the first, hence min and abs: corners at x 100 and 60 give x 60, width 40.
orv_ui::Rect bounds_in(const Element& e, const Element& root) {
  orv_ui::Matrix to_root = root.transform_to_window().inverse().after(e.transform_to_window());
  orv_ui::Size s = e.actual_size();
  orv_ui::Point a = to_root.apply({0, 0}), b = to_root.apply({s.width, s.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::string visible_text(const Element& e) {
  switch (e.kind()) {
    case Kind::text_block: {
      // Once a block has runs, they replace its text property as the source.
      if (e.runs().empty()) return e.get_string(Prop::text);
      std::string text;
      for (const orv_ui::TextRun& run : e.runs()) text += run.text;
      return text;
    }
    case Kind::text_box: return normalize_line_breaks(e.get_string(Prop::text));
    case Kind::button: {
      const Element* content = e.child();
      if (!content) return {};
      if (content->kind() == Kind::text_block) return content->get_string(Prop::text);
      if (content->kind() != Kind::stack_panel) return {};
      const Element* only = nullptr;
      int blocks = 0;
      for (const auto& child : content->children())
        if (child->kind() == Kind::text_block) {
          only = child.get();
          ++blocks;
        }
      // An icon beside one label yields the label; with two text blocks neither can be singled
      // out, so the result is empty.
      return blocks == 1 ? only->get_string(Prop::text) : std::string();
    }
    default: return {};
  }
}

bool has_text(const Element& e) {
  return e.kind() == Kind::text_block || e.kind() == Kind::text_box || e.kind() == Kind::button;
}

// The text of an option control: its text block content.
std::string option_text(const Element& option) {
  const Element* content = option.child();
  return content && content->kind() == Kind::text_block ? content->get_string(Prop::text) : std::string();
}

// Style 0 keeps its choice as an index on the picker; the other styles keep it as a checked flag
// on the option children.
void read_picker(const Element& e, uint32_t style, OrvXamlSemantics& out) {
  auto children = e.children();
  if (style == 0) {
    // An index outside the children, such as -1, leaves the text as it was.
    int64_t selected = e.get_int(Prop::selected_index);
    if (selected >= 0 && std::size_t(selected) < children.size())
      out.text = malloc_text(option_text(*children[std::size_t(selected)]));
    return;
  }
  const Element* first_checked = nullptr;
  bool all_enabled = true;
  for (const auto& child : children) {
    all_enabled = all_enabled && child->is_enabled_in_tree();
    if (!first_checked && child->get_bool(Prop::is_checked)) first_checked = child.get();
  }
  // For style 1 a single disabled option makes the whole picker read disabled, replacing the value
  // taken from the picker element itself. With no children it reads enabled.
  if (style == 1) out.enabled = all_enabled ? 1 : 0;
  if (!out.text && first_checked) out.text = malloc_text(option_text(*first_checked));
}

// The first element under `e` (itself included) that speaks for the
// window: a control or a text element.
const Element* first_peer(const Element& e, int depth) {
  // Depth first, parents before children, so the earliest match in tree order wins. Elements at
  // depth 15 are still tested, but their children are not.
  if (e.has(orv_ui::kControl) || e.has(orv_ui::kText)) return &e;
  if (depth >= kAnnounceDepth) return nullptr;
  for (const auto& child : e.children())
    if (const Element* found = first_peer(*child, depth + 1)) return found;
  return nullptr;
}

// A container's background: its surface's, or its background rectangle's.
orv_ui::BrushRef background_of(const Element& e) {
  // A surface's brush is final even when null; the rectangle is looked up only for panels without
  // a surface.
  if (const SurfaceState* s = surface_state_of(&e)) return s->surface->get_brush(Prop::background);
  const Element* rect = e.has(orv_ui::kPanel) ? bg_rect_of(e) : nullptr;
  return rect ? rect->get_brush(Prop::fill) : nullptr;
}

}  // namespace

std::vector<Announcement>& announcements() {
  static std::vector<Announcement> spoken;
  return spoken;
}

// Empty or null strings leave earlier property values in place, and `hidden` can only be switched
// on here. The handle's explicit_name flag, by contrast, is rewritten by each call, so a later
// call without a name clears it.
void semantics(ElementHandle* handle, const char* name, const char* hint, const char* value, uint32_t role,
               int32_t heading_level, int32_t hidden) {
  Element* e = element_of(handle);
  if (!e) return;
  bool named = name && *name;
  if (named) set_automation_name(e, name);
  handle->explicit_name = named ? 1 : 0;
  if (hint && *hint) e->set(Prop::automation_help_text, std::string(hint));
  if (value && *value) e->set(Prop::automation_item_status, std::string(value));
  // Levels are clamped, so 0 becomes 1 and 12 becomes 9. Role 0 and roles past the table write no
  // control type.
  if (role == kHeadingRole) e->set(Prop::automation_heading_level, int64_t(std::clamp(heading_level, 1, 9)));
  else if (role >= 1 && role < kRoleWords.size()) e->set(Prop::automation_control_type, std::string(kRoleWords[role]));
  if (hidden) e->set(Prop::automation_raw_view, true);
}

void query_semantics(ElementHandle* handle, OrvXamlSemantics* out) {
  if (!out) return;
  // Zeroing first makes the early return below leave null strings and valid == 0.
  std::memset(out, 0, sizeof *out);
  // -1 means unknown, as distinct from a definite 0.
  out->checked = out->enabled = out->visible = -1;
  Element* found = element_of(handle);
  if (!found) return;
  // Holds a reference so the element outlives the calls below.
  orv_ui::Ref<Element> keep(found);
  const Element& e = *found;
  const orv_ui::AutomationPeer peer = orv_ui::automation_peer(e);
  out->name = copy_or_null(peer.name);
  out->status = copy_or_null(peer.item_status);
  out->automation_id = copy_or_null(peer.automation_id);
  out->heading_level = peer.heading_level;
  // A heading level outranks any control type the peer reports.
  out->role = out->heading_level != 0 ? int32_t(kHeadingRole) : role_of(peer.control_type);
  out->valid = 1;

  if (has_text(e)) out->text = malloc_text(visible_text(e));

  // A slider reports its raw value. A progress bar counts only when determinate with the range 0
  // to 1000, and is reported as a fraction: 250 gives 0.25.
  if (e.kind() == Kind::slider) {
    out->value = e.get_double(Prop::range_value);
    out->has_value = 1;
  } else if (e.kind() == Kind::progress_bar && !e.get_bool(Prop::is_indeterminate) &&
             e.get_double(Prop::minimum) == 0 && e.get_double(Prop::maximum) == 1000) {
    out->value = e.get_double(Prop::range_value) / 1000;
    out->has_value = 1;
  }

  if (e.has(orv_ui::kToggle)) {
    // The property may hold something other than a bool; checked then stays -1.
    orv_ui::Value state = e.get(Prop::is_checked);
    if (auto* on = std::get_if<bool>(&state)) out->checked = *on ? 1 : 0;
  } else if (const bool* selected = button_selected_flag(&e)) {
    out->checked = *selected ? 1 : 0;
  }

  // A control inside a disabled control is disabled too.
  if (e.has(orv_ui::kControl)) out->enabled = e.is_enabled_in_tree() ? 1 : 0;
  // Must follow the enabled check above, because style 1 overrides its result.
  if (const uint32_t* style = picker_style_of(&e)) read_picker(e, *style, *out);

  // A collapsed element or ancestor reads hidden (0); outside all of our
  // windows it cannot tell (-1).
  bool hidden = false;
  const Element* root = window_root_of(e, hidden);
  // Tested before `root`, since a hidden element can still have a root; its bounds are then left
  // at zero.
  if (hidden) {
    out->visible = 0;
  } else if (root) {
    out->visible = 1;
    orv_ui::Rect r = bounds_in(e, *root);
    out->x = r.x;
    out->y = r.y;
    out->width = r.width;
    out->height = r.height;
    out->has_bounds = 1;
  }
}

// Returns a mask of the groups filled in: 1 opacity, 2 translation, 4 position and size, 8
// background colour.
int32_t query_element(ElementHandle* handle, OrvXamlElementState* out) {
  Element* e = element_of(handle);
  if (!e || !out) return 0;
  int32_t bits = 0;
  out->opacity = e->get_double(Prop::opacity);
  bits |= 1;
  // The translation of the transform the transform entry drives, as it
  // shows (mid-animation too); another element's fields stay untouched.
  if (const CompositeTransform* t = find_composite_transform(e)) {
    out->translate_x = t->value(CompositeTransform::kTranslateX);
    out->translate_y = t->value(CompositeTransform::kTranslateY);
  }
  // Set whether or not a transform was found, so the bit alone does not tell that the two fields
  // were written.
  bits |= 2;
  // Collected only because the walk needs it: a collapsed element still reports its position.
  bool hidden = false;
  const Element* root = window_root_of(*e, hidden);
  if (root && e->parent()) {
    double left = e->get_double(Prop::canvas_left), top = e->get_double(Prop::canvas_top);
    // Canvas offsets are in the parent's space, so the parent's transform is used and the
    // element's own is left out. With the parent at (100, 50), left 20 and an unset (NaN) top give
    // (120, 50).
    orv_ui::Matrix to_root = root->transform_to_window().inverse().after(e->parent()->transform_to_window());
    orv_ui::Point at = to_root.apply({std::isnan(left) ? 0 : left, std::isnan(top) ? 0 : top});
    double width = e->get_double(Prop::width), height = e->get_double(Prop::height);
    out->x = at.x;
    out->y = at.y;
    // NaN means no explicit size, so the laid-out size stands in.
    out->width = std::isnan(width) ? e->actual_size().width : width;
    out->height = std::isnan(height) ? e->actual_size().height : height;
    bits |= 4;
  }
  if (auto brush = background_of(*e)) {
    // Other brush kinds, which have no single colour, leave bit 8 clear.
    if (auto* solid = std::get_if<orv_ui::SolidBrush>(brush.get())) {
      out->red = solid->color.r / 255.0;
      out->green = solid->color.g / 255.0;
      out->blue = solid->color.b / 255.0;
      out->alpha = solid->color.a / 255.0;
      bits |= 8;
    }
  }
  return bits;
}

void announce(const char* text, int32_t assertive) {
  Host& h = host();
  if (!text || !*text || !h.main_record || !h.main_record->content_canvas) return;
  const Element* peer = first_peer(*h.main_record->content_canvas, 0);
  if (!peer) return;
  // Trimming comes before the append: with 64 queued, erasing up to end - 63 drops one, and the
  // push brings the list back to 64.
  auto& spoken = announcements();
  if (assertive) spoken.clear();  // it interrupts what is queued
  // No screen reader here takes the queue in turn, so it would only grow:
  // the oldest polite ones count as spoken.
  if (spoken.size() >= kQueuedAnnouncements)
    spoken.erase(spoken.begin(), spoken.end() - (kQueuedAnnouncements - 1));
  // The platform's notification takes the text as every string it is given.
  std::string said = text;
  orv::utf8::make_valid(said);
  // The source is a plain pointer; the entry does not keep the element alive.
  spoken.push_back({std::move(said), assertive != 0, kAnnounceActivity, peer});
}

}  // namespace orv_toolkit_xaml_sys::shim
