/*
 * Places a window's menu bar, toolbar and content below one another and reports the caption inset
 * and content size through callbacks. layout_window measures the bars, has chrome compute the
 * positions and writes them back as canvas offsets. Separately, one list of drag regions serves
 * the whole process, and hit_test_drag_regions compares it with the elements under a point.
 */
#include "layout_reports.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "orv/base/saturating_cast.hpp"
#include "callbacks.hpp"
#include "chrome.hpp"
#include "host.hpp"
#include "orv/ui/hit_test.hpp"
#include "records.hpp"
#include "orv/ui/layout.hpp"
#include "window_bars.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Held alive until removed: destroying a handle leaves its region.
std::vector<orv_ui::Ref<orv_ui::Element>> drag_regions;

// Null for a window that is neither the main one nor a recorded secondary one; layout_window then
// does nothing.
orv_ui::Element* content_of(orv_ui::Window& window) {
  Host& h = host();
  if (h.main_record && h.main_record->window == &window) return h.main_record->content_canvas.get();
  auto found = h.windows.secondary.find(&window);
  return found == h.windows.secondary.end() ? nullptr : found->second->core_root.get();
}

}  // namespace

void set_drag_region(ElementHandle* element, int32_t on) {
  orv_ui::Element* e = element_of(element);
  if (!e) return;
  // Removing first keeps one entry per element, so repeated "on" calls are undone by a single
  // "off".
  std::erase_if(drag_regions, [&](const auto& r) { return r.get() == e; });
  if (on) drag_regions.push_back(element->element);
}

bool has_drag_regions() { return !drag_regions.empty(); }
void clear_drag_regions() { drag_regions.clear(); }

// Returns 2 for a drag region, 1 for an enabled control that takes the pointer, 0 for neither. The
// first match in the order of elements_under decides, so a control listed ahead of its surrounding
// region gives 1.
int32_t hit_test_drag_regions(orv_ui::Window& window, orv_ui::Point point) {
  // A region need not paint or take the pointer: a bare title row counts.
  for (orv_ui::Element* e : orv_ui::elements_under(window, point)) {
    // Tested before the control check, so a control that is itself a region gives 2.
    if (std::ranges::any_of(drag_regions, [&](const auto& r) { return r.get() == e; })) return 2;
    if (e->has(orv_ui::kControl) && e->get_bool(orv_ui::Prop::is_enabled) &&
        e->get_bool(orv_ui::Prop::is_hit_test_visible))
      return 1;
  }
  return 0;
}

void layout_window(orv_ui::Window& window) {
  WindowSlot* slot = slot_of(&window);
  orv_ui::Element* content = content_of(window);
  if (!slot || !content) return;
  // A scale that is not positive counts as 1, which also keeps the divisions below valid. Chrome
  // works in pixels: at scale 1.5 a client width of 800 becomes 1200, and 96 becomes 144 dpi.
  const double scale = window.scale() > 0 ? window.scale() : 1;
  // A size a program asked for beyond the range saturates.
  const int32_t width = orv::number::saturating_cast<int32_t>(std::round(window.client_size().width * scale));
  const int32_t height = orv::number::saturating_cast<int32_t>(std::round(window.client_size().height * scale));
  chrome::WindowGeometry geometry{{0, 0, width, height}, {0, 0, width, height},
                                  orv::number::saturating_cast<int32_t>(std::round(96 * scale)),
                                  window.frame().show == orv_ui::ShowState::maximised
                                      ? chrome::ShowState::maximised
                                      : chrome::ShowState::normal,
                                  slot->state.full_screen};
  const double inset = chrome::caption_inset(slot->entry, geometry);
  WindowBars* bars = bars_of(&window);
  orv_ui::Element* menu_bar = bars ? bars->menu_bar.get() : nullptr;
  orv_ui::Element* toolbar = bars ? bars->toolbar.get() : nullptr;
  // A bar is offered unlimited height: one that fills what it is offered
  // (the toolbar's grid does) would otherwise leave no room for the content.
  auto desired_height = [&](orv_ui::Element* bar) {
    if (!bar) return 0.0;
    // Set before measuring, so that the height is the one the bar needs at the window's width.
    bar->set(orv_ui::Prop::width, window.client_size().width);
    return orv_ui::measure(*bar, {window.client_size().width, std::numeric_limits<double>::infinity()}).height;
  };
  const double menu_height = desired_height(menu_bar), toolbar_height = desired_height(toolbar);
  chrome::IslandLayout layout = chrome::layout_island_children(slot->entry, width, height, scale, inset,
                                                               menu_height, toolbar_height);
  if (menu_bar) menu_bar->set(orv_ui::Prop::canvas_top, layout.menu_top);
  if (toolbar) toolbar->set(orv_ui::Prop::canvas_top, layout.toolbar_top);
  content->set(orv_ui::Prop::canvas_top, layout.content_top);
  slot->entry.bars_height = layout.bars_height;
  const Callbacks& c = callbacks();
  if (layout.inset_to_report && c.chrome_inset &&
      chrome::should_report_inset(slot->entry, *layout.inset_to_report))
    c.chrome_inset(slot->entry.window_id, *layout.inset_to_report);
  // Pixels are turned back into unscaled units for the reports: 1200 at scale 1.5 is reported as
  // 800.
  const int32_t w = orv::number::saturating_cast<int32_t>(std::round(layout.content_width / scale));
  const int32_t h = orv::number::saturating_cast<int32_t>(std::round(layout.content_height / scale));
  // The main window has a callback of its own without an id; the other windows share one and are
  // told apart by window_id.
  if (slot->entry.window_id == kMainWindowId) {
    if (c.main_content_size) c.main_content_size(w, h);
  } else if (c.window2_resize) {
    c.window2_resize(slot->entry.window_id, w, h);
  }
}

}  // namespace orv_toolkit_xaml_sys::shim
