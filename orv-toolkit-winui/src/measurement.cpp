/*
 * Answers layout's questions about native elements and text, and passes canvas drawings to the
 * shim. A size request is settled by the element's kind: some kinds are sized from the proposal or
 * stored counts alone, while others start from what the shim measures and then apply minimums,
 * limits or rounding. The menu counts, hosted menus, text area metrics and full label widths are
 * read from tables kept elsewhere, so an answer is only as current as those entries. Text metrics
 * and font families come straight from the shim, with strings converted on the way in and out.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "orv/core/text/text_font.hpp"
#include "orv/spec/drawing/draw_commands.hpp"
#include "orv/spec/font/font_families.hpp"
#include "orv/toolkit_winui/canvas_items.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "orv/toolkit_winui/label_text.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

// Intrinsic sizes of native elements, text metrics, the installed families
// and canvas display lists.

namespace orv_toolkit_winui {
namespace {

using orv_core::layout::Size;

// A dimension passed as -1 is left open. The height always is, so giving a width asks how tall the
// content gets when held to it.
Size natural_size(ElementHandle* element, double width = -1) {
  double w = 0, h = 0;
  orv_xaml_measure(element, width, -1, &w, &h);
  return {w, h};
}

// An element with no entry counts as empty. The pair is copied out, so the borrow ends on return.
std::pair<std::uint64_t, std::uint64_t> navlist_counts(ElementHandle* element) {
  const auto counts = winui_state().navlist_counts.borrow("navigation list counts already borrowed");
  const auto it = counts->find(element);
  return it == counts->end() ? std::pair<std::uint64_t, std::uint64_t>{0, 0} : it->second;
}

bool hosted_menu(ElementHandle* element) {
  return winui_state().nav_placeholders.borrow("navigation placeholders already borrowed")->contains(element);
}

}  // namespace

// The order of the checks matters: kinds tested above the renderer lookup cannot be overridden by
// a registered renderer, while those below it can.
Size WinuiBackend::native_size(orv_core::NativeHandle view, std::string_view kind,
                               orv_core::layout::Proposal proposal) {
  ElementHandle* element = element_of(view);
  const auto& pw = proposal.width;
  const auto& ph = proposal.height;
  if (kind == "orv.list") return {pw.value_or(0), ph.value_or(0)};
  if (kind == "orv.divider") return {pw.value_or(0), 1};
  if (kind == "orv.nav_menu") {
    if (hosted_menu(element)) return {0, 0};
    const auto [first, second] = navlist_counts(element);
    // With no height proposed, counts of 3 and 1 give 40 * 3 + 32 * 1 + 8 = 160.
    return {pw.value_or(220), ph.value_or(40.0 * first + 32.0 * second + 8)};
  }
  if (kind == "orv.text_area") {
    const double width = pw ? std::max(*pw, 160.0) : 300.0;
    const double natural_height = natural_size(element, width).height;
    double lower = 32;
    double upper = std::numeric_limits<double>::infinity();
    // With a line height of 20, 2 minimum and 5 maximum lines bound the height to 52 and 112. A
    // maximum of zero or less sets no upper bound.
    if (const std::optional<TextAreaMetrics> metrics = text_area_metrics().get(element)) {
      lower = metrics->min_lines * metrics->line_height + 12;
      if (metrics->max_lines > 0) upper = metrics->max_lines * metrics->line_height + 12;
    }
    // The upper bound is applied last, so it wins should the maximum be fewer lines than the
    // minimum; std::clamp would be undefined there.
    return {width, std::min(std::max(natural_height, lower), upper)};
  }
  // A renderer without a measure function falls through to the rules below.
  if (const auto renderer = renderers_.find(kind); renderer != renderers_.end() && renderer->second.measure) {
    const auto [width, height] = renderer->second.measure(view, pw);
    return {width, height};
  }
  Size natural = natural_size(element);
  if (kind == "orv.label") {
    // A label shortened to its last width would otherwise ask for no more
    // than that, and stay shortened however much room it is offered later.
    if (const std::optional<double> full = fitted_label_full_width(element))
      natural.width = std::max(natural.width, *full);
    // Measured again because wrapping changes the height: a natural width of 180 offered 120.5
    // returns 121, with the height found at 120.5.
    if (pw && natural.width > *pw) return {std::ceil(*pw), std::ceil(natural_size(element, *pw).height)};
    return {std::ceil(natural.width), std::ceil(natural.height)};
  }
  if (kind == "orv.button") return {std::ceil(natural.width), std::ceil(natural.height)};
  // Never narrower than its knob, which would otherwise be drawn over its
  // neighbours.
  if (kind == "orv.slider") return {std::max(pw.value_or(180), natural.width), std::max(natural.height, 24.0)};
  if (kind == "orv.picker") return {std::max(natural.width, 120.0), std::max(natural.height, 32.0)};
  if (kind == "orv.text_field") return {pw.value_or(180), std::max(natural.height, 28.0)};
  if (kind == "orv.progress") {
    if (orv_xaml_progress_is_ring(element) != 0) {
      // A ring is square on its longer side, at least 20; a NaN height leaves the width to decide.
      const double side = std::isnan(natural.height) ? natural.width : std::max(natural.width, natural.height);
      const double ring = std::max(side, 20.0);
      return {ring, ring};
    }
    return {pw.value_or(std::max(natural.width, 20.0)), std::max(natural.height, 6.0)};
  }
  // For the remaining kinds a proposed dimension replaces the natural one, even when smaller.
  return {std::ceil(pw.value_or(natural.width)), std::ceil(ph.value_or(natural.height))};
}

std::optional<orv_spec::TextMetrics> WinuiBackend::measure_text(std::string_view text, double size,
                                                                const orv_core::TextStyle& style) {
  const auto* font = style.get_if<orv_core::text::TextFont>();
  // Without a font or family the shim gets an empty name. The converted strings stay in locals so
  // their pointers outlive the call.
  const std::string family = font && font->family ? to_shim_text(font_source(*font->family)) : std::string();
  const auto weight = static_cast<std::int32_t>(font ? orv_core::text::weight_number(*font) : 0);
  const std::int32_t italic = font && font->style != 0 ? 1 : 0;
  const std::string measured = to_shim_text(text);
  OrvXamlTextMetrics record{};
  if (orv_xaml_measure_text(family.c_str(), size, weight, italic, measured.c_str(), &record) != 0)
    return std::nullopt;
  return orv_spec::TextMetrics{record.ink_left,  record.ink_top, record.ink_width, record.ink_height,
                               record.width,     record.height,  record.baseline,  record.cap_height};
}

std::vector<std::string> WinuiBackend::font_families() {
  char* list = orv_xaml_font_families();
  if (list == nullptr) return {};
  const std::string text = from_shim_text(list);
  // The shim's buffer is the caller's to free, which is done once its text has been copied.
  std::free(list);
  std::vector<std::string> names;
  for (const orv_spec::FontFamily& family : orv_spec::parse_font_families(text)) names.push_back(family.name);
  return names;
}

void WinuiBackend::set_canvas_commands(orv_core::NativeHandle view,
                                       const std::vector<orv_spec::DrawItem>& items, double, double) {
  // Held in a local because the shim is handed pointers into it.
  const ShimDrawing drawing = shim_drawing(prepare_canvas_items(items));
  orv_xaml_canvas_update(element_of(view), drawing.lowered.commands.data(), drawing.number_count,
                         drawing.texts.c_str());
}

}  // namespace orv_toolkit_winui
