// Canvas, StackPanel and Grid.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layout_kinds.hpp"
#include "orv/ui/layout.hpp"

namespace orv_ui {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool visible(const Element& e) { return e.get_enum<Visibility>(Prop::visibility) == Visibility::visible; }

}  // namespace

// Canvas children take their desired size at Canvas.Left/Top; the canvas
// itself asks for nothing and never clips.
Size measure_canvas(Element& e) {
  for (const auto& child : e.children()) measure(*child, {kInf, kInf});
  return {};
}

void arrange_canvas(Element& e) {
  for (const auto& child : e.children()) {
    Size d = child->layout().desired;
    arrange(*child, {child->get_double(Prop::canvas_left), child->get_double(Prop::canvas_top), d.width, d.height});
  }
}

Size measure_stack_panel(Element& e, Size available) {
  bool horizontal = e.get_enum<Orientation>(Prop::orientation) == Orientation::horizontal;
  double spacing = e.get_double(Prop::spacing);
  Size offer = horizontal ? Size{kInf, available.height} : Size{available.width, kInf};
  double along = 0, across = 0;
  int count = 0;
  for (const auto& child : e.children()) {
    Size d = measure(*child, offer);
    if (!visible(*child)) continue;
    along += horizontal ? d.width : d.height;
    across = std::max(across, horizontal ? d.height : d.width);
    ++count;
  }
  if (count > 1) along += spacing * (count - 1);
  return horizontal ? Size{along, across} : Size{across, along};
}

void arrange_stack_panel(Element& e, Size size) {
  bool horizontal = e.get_enum<Orientation>(Prop::orientation) == Orientation::horizontal;
  double spacing = e.get_double(Prop::spacing);
  double pos = 0;
  for (const auto& child : e.children()) {
    Size d = child->layout().desired;
    if (horizontal) arrange(*child, {pos, 0, d.width, size.height});
    else arrange(*child, {0, pos, size.width, d.height});
    if (visible(*child)) pos += (horizontal ? d.width : d.height) + spacing;
  }
}

namespace {

struct Track {
  GridLength length;
  double size = 0;
  double offset = 0;
};

std::vector<Track> tracks_of(std::span<const GridLength> definitions) {
  std::vector<Track> tracks;
  for (const GridLength& d : definitions) tracks.push_back({d});
  if (tracks.empty()) tracks.push_back({GridLength::star()});
  return tracks;
}

std::size_t cell(const Element& child, Prop index, std::size_t count) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(child.get_int(index), 0, std::int64_t(count) - 1));
}

std::size_t span(const Element& child, Prop span_prop, std::size_t first, std::size_t count) {
  auto s = static_cast<std::size_t>(std::max<std::int64_t>(1, child.get_int(span_prop)));
  return std::min(s, count - first);
}

// Sizes the tracks of one dimension: pixels first, then autos from the
// children that sit in one track, then stars share what is left (or, with
// unlimited space, size like autos).
void size_tracks(std::vector<Track>& tracks, double available, const std::vector<std::pair<std::size_t, double>>& autos,
                 const std::vector<std::pair<std::size_t, double>>& star_wants) {
  double used = 0, stars = 0;
  for (auto& t : tracks) {
    t.size = 0;
    if (t.length.unit == GridLength::Unit::pixel) t.size = t.length.value;
  }
  for (auto [index, want] : autos)
    if (tracks[index].length.unit == GridLength::Unit::autosize) tracks[index].size = std::max(tracks[index].size, want);
  for (auto& t : tracks) {
    if (t.length.unit == GridLength::Unit::star) stars += std::max(0.0, t.length.value);
    else used += t.size;
  }
  if (stars > 0) {
    if (std::isfinite(available)) {
      double share = std::max(0.0, available - used) / stars;
      for (auto& t : tracks)
        if (t.length.unit == GridLength::Unit::star) t.size = share * std::max(0.0, t.length.value);
    } else {
      // Unlimited: each star takes what its children want, scaled to the largest per-weight need.
      double per_weight = 0;
      for (auto [index, want] : star_wants)
        if (tracks[index].length.value > 0) per_weight = std::max(per_weight, want / tracks[index].length.value);
      for (auto& t : tracks)
        if (t.length.unit == GridLength::Unit::star) t.size = per_weight * std::max(0.0, t.length.value);
    }
  }
  double offset = 0;
  for (auto& t : tracks) {
    t.offset = offset;
    offset += t.size;
  }
}

struct GridTracks {
  std::vector<Track> rows, columns;
};

GridTracks solve_grid(Element& e, Size available, bool measure_children) {
  GridTracks g{tracks_of(e.row_definitions()), tracks_of(e.column_definitions())};
  std::vector<std::pair<std::size_t, double>> row_autos, column_autos, row_stars, column_stars;
  // Children are measured with their column's width when it is fixed, so
  // wrapping text in a pixel or star column reports the right height.
  std::vector<std::pair<std::size_t, double>> none;
  size_tracks(g.columns, available.width, none, none);
  for (const auto& child : e.children()) {
    std::size_t c = cell(*child, Prop::grid_column, g.columns.size());
    std::size_t cs = span(*child, Prop::grid_column_span, c, g.columns.size());
    std::size_t r = cell(*child, Prop::grid_row, g.rows.size());
    std::size_t rs = span(*child, Prop::grid_row_span, r, g.rows.size());
    double width = 0;
    bool fixed = std::isfinite(available.width);
    for (std::size_t i = c; i < c + cs; ++i) {
      if (g.columns[i].length.unit == GridLength::Unit::autosize) fixed = false;
      if (g.columns[i].length.unit == GridLength::Unit::pixel) fixed = true;
      width += g.columns[i].size;
    }
    Size d = measure_children ? measure(*child, {fixed ? width : kInf, kInf}) : child->layout().desired;
    if (cs == 1) {
      column_autos.emplace_back(c, d.width);
      column_stars.emplace_back(c, d.width);
    }
    if (rs == 1) {
      row_autos.emplace_back(r, d.height);
      row_stars.emplace_back(r, d.height);
    }
  }
  size_tracks(g.columns, available.width, column_autos, column_stars);
  size_tracks(g.rows, available.height, row_autos, row_stars);
  return g;
}

double total(const std::vector<Track>& tracks) {
  return tracks.empty() ? 0 : tracks.back().offset + tracks.back().size;
}

}  // namespace

Size measure_grid(Element& e, Size available) {
  GridTracks g = solve_grid(e, available, true);
  return {total(g.columns), total(g.rows)};
}

void arrange_grid(Element& e, Size size) {
  GridTracks g = solve_grid(e, size, false);
  for (const auto& child : e.children()) {
    std::size_t c = cell(*child, Prop::grid_column, g.columns.size());
    std::size_t cs = span(*child, Prop::grid_column_span, c, g.columns.size());
    std::size_t r = cell(*child, Prop::grid_row, g.rows.size());
    std::size_t rs = span(*child, Prop::grid_row_span, r, g.rows.size());
    double x = g.columns[c].offset, y = g.rows[r].offset;
    double w = g.columns[c + cs - 1].offset + g.columns[c + cs - 1].size - x;
    double h = g.rows[r + rs - 1].offset + g.rows[r + rs - 1].size - y;
    arrange(*child, {x, y, w, h});
  }
}

}  // namespace orv_ui
