// Canvas, StackPanel and Grid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "flow_direction.hpp"
#include "layout_kinds.hpp"
#include "orv/ui/layout.hpp"

namespace orv_ui {
namespace {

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
  // A right-to-left row starts at its right edge.
  bool from_right = horizontal && is_right_to_left(e);
  double pos = 0;
  for (const auto& child : e.children()) {
    Size d = child->layout().desired;
    arrange_child(e, *child, horizontal ? Rect{from_right ? size.width - pos - d.width : pos, 0, d.width, size.height}
                                        : Rect{0, pos, size.width, d.height});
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

struct Placement {
  std::size_t row, row_span, column, column_span;
};

Placement place(const Element& child, const GridTracks& g) {
  std::size_t c = cell(child, Prop::grid_column, g.columns.size());
  std::size_t r = cell(child, Prop::grid_row, g.rows.size());
  return {r, span(child, Prop::grid_row_span, r, g.rows.size()), c,
          span(child, Prop::grid_column_span, c, g.columns.size())};
}

bool touches_star(const std::vector<Track>& tracks, std::size_t first, std::size_t count) {
  for (std::size_t i = first; i < first + count; ++i)
    if (tracks[i].length.unit == GridLength::Unit::star) return true;
  return false;
}

// The width a child is offered: its columns' sum when they are all sized,
// unlimited when one of them sizes to content.
double offered_width(const std::vector<Track>& columns, const Placement& p, bool finite) {
  double width = 0;
  for (std::size_t i = p.column; i < p.column + p.column_span; ++i) {
    if (columns[i].length.unit == GridLength::Unit::autosize) return kInf;
    if (columns[i].length.unit == GridLength::Unit::star && !finite) return kInf;
    width += columns[i].length.unit == GridLength::Unit::pixel ? columns[i].length.value : columns[i].size;
  }
  return width;
}

// Columns first: children outside star columns are measured to size the
// auto columns, then stars share the rest and the children in them are
// measured at their final width (so wrapping text reports its height).
// Rows follow from every child's height.
GridTracks solve_grid(Element& e, Size available, bool measure_children) {
  GridTracks g{tracks_of(e.row_definitions()), tracks_of(e.column_definitions())};
  bool finite = std::isfinite(available.width);
  std::vector<std::pair<std::size_t, double>> column_autos, column_stars, row_wants, none;
  auto children = e.children();
  for (const auto& child : children) {
    Placement p = place(*child, g);
    if (touches_star(g.columns, p.column, p.column_span)) continue;
    Size d = measure_children ? measure(*child, {offered_width(g.columns, p, finite), kInf}) : child->layout().desired;
    if (p.column_span == 1) column_autos.emplace_back(p.column, d.width);
  }
  size_tracks(g.columns, available.width, column_autos, none);
  for (const auto& child : children) {
    Placement p = place(*child, g);
    if (!touches_star(g.columns, p.column, p.column_span)) continue;
    Size d = measure_children ? measure(*child, {offered_width(g.columns, p, finite), kInf}) : child->layout().desired;
    if (p.column_span == 1) column_stars.emplace_back(p.column, d.width);
  }
  if (!finite) size_tracks(g.columns, available.width, column_autos, column_stars);
  for (const auto& child : children) {
    Placement p = place(*child, g);
    if (p.row_span == 1) row_wants.emplace_back(p.row, child->layout().desired.height);
  }
  size_tracks(g.rows, available.height, row_wants, row_wants);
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

// Right to left, the first column is at the grid's right edge, and the
// children are mirrored in their cells.
void arrange_grid(Element& e, Size size) {
  GridTracks g = solve_grid(e, size, false);
  const bool from_right = is_right_to_left(e);
  for (const auto& child : e.children()) {
    Placement p = place(*child, g);
    const Track& last_column = g.columns[p.column + p.column_span - 1];
    const Track& last_row = g.rows[p.row + p.row_span - 1];
    double x = g.columns[p.column].offset, y = g.rows[p.row].offset;
    double width = last_column.offset + last_column.size - x, height = last_row.offset + last_row.size - y;
    arrange_child(e, *child, {from_right ? size.width - x - width : x, y, width, height});
  }
}

}  // namespace orv_ui
