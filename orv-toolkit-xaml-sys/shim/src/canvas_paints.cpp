/*
 * Looks a stops text up in the map and, on a miss, parses it once and derives both painters' forms
 * from that one list.
 */
#include "canvas_paints.hpp"

#include "conic_sweep.hpp"

namespace orv_toolkit_xaml_sys::shim {

const GradientPaint& GradientPaints::of(std::string_view text) {
  if (auto found = paints_.find(text); found != paints_.end()) return found->second;
  if (paints_.size() >= kMostKept) paints_.clear();
  GradientPaint paint;
  // The counter runs on when the map is cleared, so a text read again gets a new id and matches no
  // sweep kept under its old one.
  paint.id = next_id_++;
  paint.stops = parse_gradient_stops(text);
  std::vector<orv_ui::GradientStop> platform;
  for (const GradientStop& s : paint.stops) platform.push_back({s.position, orv_ui::Color::argb(s.color)});
  paint.fitted = orv_ui::fit_gradient_stops(platform);
  paint.sweep = sweep_stops(paint.stops);
  return paints_.emplace(std::string(text), std::move(paint)).first->second;
}

}  // namespace orv_toolkit_xaml_sys::shim
