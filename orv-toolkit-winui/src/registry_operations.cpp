/*
 * Keeps per-thread tables of what has been done to native elements and images, and drives the shim
 * from them. Covers go through one path: cover_show and layout_covers compute a frame, place the
 * element and report its size as a resized event, while cover_hide takes it off the list and
 * reports the dismissal. Table borrows are closed before events are emitted, because a handler may
 * come back into the same tables. Image records follow the shim's own image registry, so
 * register_image and forget_image change both together.
 */
#include "orv/toolkit_winui/registry_operations.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "orv/base/log.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/asset_roots.hpp"
#include "orv/spec/image/image_format.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/gesture_callbacks.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;

// Size, scale and format by image key, held per thread. The pixels themselves are with the shim.
struct ImageInfos {
  Guarded<std::unordered_map<std::uint64_t, orv_core::ImageInfo>> by_key;
};

bool is_half_cover(ElementHandle* cover) {
  return winui_state().half_covers.borrow("half covers already borrowed")->contains(cover);
}

// The height a cover takes and where it starts.
struct CoverFrame {
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The height told to the node, not rounded to a whole number for a full cover: a height of 600.4
  // is placed as 600 but reported as 600.4.
  double height_used = 0;
};

// A half cover takes the lower half. The half is floored and the top derived from what remains, so
// the two parts add up without a gap: a height of 601 gives a height of 300 starting at 301.
CoverFrame cover_frame(bool half, double width, double height) {
  const double half_height = std::floor(0.5 * height);
  const double top = std::round(height - half_height);
  CoverFrame frame;
  frame.width = to_shim_int(std::round(width));
  if (half) {
    frame.top = to_shim_int(top);
    frame.height = to_shim_int(half_height);
    frame.height_used = half_height;
  } else {
    frame.height = to_shim_int(std::round(height));
    frame.height_used = height;
  }
  return frame;
}

// Moves a cover that is already shown and reports the new size. Unlike cover_show it leaves
// background, visibility and the order of the list alone.
void place_cover(ElementHandle* cover, ContextWord context, double width, double height) {
  const CoverFrame frame = cover_frame(is_half_cover(cover), width, height);
  orv_xaml_set_geometry(cover, 0, frame.top, frame.width, frame.height);
  emit_native_event(context, native_event(kind::resized, orv_core::tree::SizeReport{width, frame.height_used}));
}

}  // namespace

std::pair<double, double> window_content_size(OrvHostWindow* window) {
  double width = 0, height = 0;
  orv_xaml_window_content_size(window, &width, &height);
  // Both sides must be positive for the measured size to count. Otherwise, as when the call leaves
  // the zeros in place, the size last stored in the state is answered.
  if (width > 0 && height > 0) return {width, height};
  return *winui_state().content_size.borrow("content size already borrowed");
}

// Fill, parent and geometry are settled before the cover is made visible, so it does not appear
// with an old background or size. A null layer leaves the cover under its present parent.
void cover_show(ElementHandle* layer, ElementHandle* cover, ContextWord context,
                const std::optional<orv_spec::ColorRef>& background, std::pair<double, double> size) {
  orv_xaml_free_fill(cover);
  if (background) {
    // Only a colour that is not literal is recorded for theme changes. For a literal one
    // apply_background drops an earlier record instead.
    apply_background(cover, !background->is_literal(), *background);
  } else {
    apply_page_background(cover);
  }
  if (layer != nullptr) orv_xaml_reparent(layer, cover);
  const CoverFrame frame = cover_frame(is_half_cover(cover), size.first, size.second);
  orv_xaml_set_geometry(cover, 0, frame.top, frame.width, frame.height);
  orv_xaml_set_visible(cover, 1);
  {
    // Presented again, a cover comes to the top of the shown ones, listed
    // once: a resize tells it its size once and Escape finds it on top.
    auto covers = winui_state().covers.borrow_mut("covers already borrowed");
    std::erase_if(*covers, [&](const auto& pair) { return pair.first == cover; });
    covers->emplace_back(cover, context);
  }
  // Emitted once the borrow above has ended, so a handler may show or hide covers itself.
  emit_native_event(context,
                    native_event(kind::resized, orv_core::tree::SizeReport{size.first, frame.height_used}));
}

// The cover leaves the list before the event goes out, so a handler already sees it as gone. The
// event is emitted even if the cover was not in the list.
void cover_hide(ElementHandle* cover, ContextWord context) {
  orv_xaml_set_visible(cover, 0);
  std::erase_if(*winui_state().covers.borrow_mut("covers already borrowed"),
                [&](const auto& pair) { return pair.first == cover; });
  emit_native_event(context, native_event(kind::cover_dismissed));
}

void layout_covers(double width, double height) {
  // Walks a copy, since the events sent by place_cover can change the list in the middle of the
  // loop. A cover added meanwhile is not visited here; cover_show has already given it its size.
  const std::vector<std::pair<Element, ContextWord>> covers =
      *winui_state().covers.borrow("covers already borrowed");
  for (const auto& [cover, context] : covers) {
    // A node told its size may hide or remove a cover on the spot: one no
    // longer shown is not placed, and one gone is never touched again.
    bool shown = false;
    {
      const auto now = winui_state().covers.borrow("covers already borrowed");
      // Cover and context must both match: a cover shown again for another context during the loop
      // counts as a different entry and is skipped.
      shown = std::ranges::find(*now, std::pair{cover, context}) != now->end();
    }
    if (shown) place_cover(cover, context, width, height);
  }
}

// True the first time a cover is noted, false when it was already a half cover.
bool note_half_cover(ElementHandle* cover) {
  return winui_state().half_covers.borrow_mut("half covers already borrowed")->insert(cover).second;
}

// Holds one text per context: a second write before the first is consumed replaces it.
void note_field_write(ContextWord context, std::string text) {
  winui_state().pending_field_texts.borrow_mut("pending field texts already borrowed")->insert_or_assign(
      context, std::move(text));
}

void apply_label_font_family(ElementHandle* label, const std::string& family) {
  // Two levels of absence: the outer one means the family was never looked up, the inner one that
  // it was looked up and has no source. Misses are remembered too, so the search and the warning
  // happen once per family.
  std::optional<std::optional<std::string>> known;
  {
    const auto uris = winui_state().font_uris.borrow("font sources already borrowed");
    if (const auto it = uris->find(family); it != uris->end()) known = it->second;
  }
  if (!known) {
    std::optional<std::string> source;
    if (const auto file = orv_spec::find_font_by_family(family)) source = packaged_font_source(*file, family);
    if (!source)
      ORV_LOG(orv::log::warn, "orv_toolkit_winui",
              "unknown font family {} \u2014 falling back to the system font (is the file in the "
              "project's fonts/ directory?)",
              family);
    winui_state().font_uris.borrow_mut("font sources already borrowed")->emplace(family, source);
    known = source;
  }
  // Without a source the label's font family is left as it is.
  if (*known) {
    const std::string text = to_shim_text(**known);
    orv_xaml_label_set_font_family(label, text.c_str());
  }
}

// Gives a button's context a menu builder, or removes it when the builder is empty. A null button
// changes nothing, even if the context has an entry.
void set_button_menu(ContextWord context, ElementHandle* button,
                     std::shared_ptr<const std::function<orv_core::menu::MenuItems()>> builder) {
  if (button == nullptr) return;
  ButtonMenu replaced;  // released after the registry: its builder may reach it
  auto menus = button_menus().menus.borrow_mut("button menus already borrowed");
  if (builder) {
    // The lookup creates an empty entry for a new context, so adding and replacing take the same
    // path.
    replaced = std::exchange((*menus)[context], ButtonMenu{button, std::move(builder)});
  } else if (const auto it = menus->find(context); it != menus->end()) {
    // Without a builder the button clicks again.
    replaced = std::move(it->second);
    menus->erase(it);
  }
}

// Asks the shim for a gesture once per element and code; a repeated call stops at the table, even
// with another context. The codes kept here are also what move_registrations replays on a rebuilt
// text field.
void enable_gesture_native(ElementHandle* element, ContextWord context, std::int32_t code) {
  bool added = false;
  {
    auto kinds = winui_state().gesture_kinds.borrow_mut("gesture kinds already borrowed");
    std::vector<std::uint64_t>& codes = (*kinds)[element];
    added = std::find(codes.begin(), codes.end(), static_cast<std::uint64_t>(code)) == codes.end();
    if (added) codes.push_back(static_cast<std::uint64_t>(code));
  }
  if (added) orv_xaml_enable_gesture(element, context, code, on_gesture);
}

// Remembers the mark as well as setting it, so that a field rebuilt as another control can be
// given the same one.
void set_drag_region_native(ElementHandle* element, bool on) {
  {
    auto regions = winui_state().marked_drag_regions.borrow_mut("drag regions already borrowed");
    if (on) {
      regions->insert(element);
    } else {
      regions->erase(element);
    }
  }
  orv_xaml_set_drag_region(element, on ? 1 : 0);
}

std::optional<orv_core::ImageInfo> register_image(std::uint64_t key, std::span<const std::uint8_t> bytes) {
  // The shim counts bytes in 32 bits: a larger image is refused here.
  const bool fits = bytes.size() <= static_cast<std::size_t>(INT32_MAX);
  // The size test comes first and short-circuits, so the narrowing cast is not reached with a
  // length above INT32_MAX.
  const bool taken =
      fits && orv_xaml_image_register(key, bytes.data(), static_cast<std::int32_t>(bytes.size())) != 0;
  const auto size = orv_spec::checked_image_size(bytes);
  // The shim may have taken bytes whose size check then fails; forget_image undoes that
  // registration as well.
  if (!taken || !size) {
    // Whatever the key showed before is gone from the shim: its record goes too.
    forget_image(key);
    return std::nullopt;
  }
  const auto format = orv_spec::image_format(bytes);
  orv_core::ImageInfo info;
  info.pixel_width = size->width;
  info.pixel_height = size->height;
  info.scale = 1.0;
  info.format = static_cast<std::uint8_t>(format);
  // Decided by the format alone, not by looking at pixels: an opaque PNG still counts as having
  // alpha.
  info.has_alpha = format != orv_spec::ImageFormat::Jpeg && format != orv_spec::ImageFormat::Bmp;
  note_image(key, info);
  return info;
}

// Replaces an earlier record for the key. Drawings rendered into an image are recorded through
// here too, with their own scale.
void note_image(std::uint64_t key, const orv_core::ImageInfo& info) {
  thread_state<ImageInfos>().by_key.borrow_mut("image records already borrowed")->insert_or_assign(key, info);
}

// Answers with a copy, so the result stays valid after the record is replaced or erased.
std::optional<orv_core::ImageInfo> image_info(std::uint64_t key) {
  const auto infos = thread_state<ImageInfos>().by_key.borrow("image records already borrowed");
  if (const auto it = infos->find(key); it != infos->end()) return it->second;
  return std::nullopt;
}

}  // namespace orv_toolkit_winui

namespace orv_toolkit_winui {

// Erasing a key without a record does nothing, so this also serves images whose registration
// failed.
void forget_image(std::uint64_t key) {
  thread_state<ImageInfos>().by_key.borrow_mut("image records already borrowed")->erase(key);
  orv_xaml_image_unregister(key);
}

}  // namespace orv_toolkit_winui
