/*
 * Turns a glyph code into drawable geometry by finding its icon, cutting the path data out of the
 * icon's SVG text and converting the parsed figures.
 */
#include "glyph_icons.hpp"

#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "orv/spec/drawing/svg_path.hpp"
#include "orv/spec/icons.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// The path data inside an icon's SVG document.
std::string_view path_data_of(std::string_view svg) {
  // The leading space keeps attributes that merely end in d, such as id, from matching. Only the
  // first path in the document is used.
  std::size_t start = svg.find(" d=\"");
  if (start == std::string_view::npos) return {};
  start += 4;
  std::size_t end = svg.find('"', start);
  return end == std::string_view::npos ? std::string_view() : svg.substr(start, end - start);
}

}  // namespace

orv_ui::GeometryRef svg_path_geometry(std::string_view data) {
  std::vector<orv_spec::OutlineFigure> figures = orv_spec::read_svg_path(data);
  if (figures.empty()) return nullptr;
  auto geometry = std::make_shared<orv_ui::PathGeometry>();
  // Under the even-odd rule a figure nested inside another cuts a hole, whichever way it is drawn.
  geometry->fill_rule = orv_ui::FillRule::even_odd;
  auto point = [](orv_geometry::Point p) { return orv_ui::Point{p.x, p.y}; };
  for (const orv_spec::OutlineFigure& figure : figures) {
    orv_ui::PathFigure& out = geometry->figures.emplace_back();
    out.start = point(figure.start);
    out.closed = figure.closed;
    for (const orv_spec::OutlineSegment& segment : figure.segments) {
      if (const auto* line = std::get_if<orv_spec::OutlineLine>(&segment))
        out.segments.push_back(orv_ui::LineSegment{point(line->to)});
      else if (const auto* curve = std::get_if<orv_spec::OutlineCurve>(&segment))
        out.segments.push_back(
            orv_ui::BezierSegment{point(curve->control1), point(curve->control2), point(curve->to)});
    }
  }
  return geometry;
}

orv_ui::GeometryRef glyph_geometry(uint16_t code) {
  // Each icon's outline is read once; UI thread only.
  static std::map<uint16_t, orv_ui::GeometryRef> cache;
  // A null result is cached as well, so a code without an icon is looked up once.
  if (auto found = cache.find(code); found != cache.end()) return found->second;
  orv_ui::GeometryRef geometry;
  if (auto icon = orv_spec::icon_of_glyph(code))
    if (auto svg = orv_spec::icon_svg(*icon)) geometry = svg_path_geometry(path_data_of(*svg));
  // Callers share this one geometry object, so changing it would change every use of the glyph.
  cache[code] = geometry;
  return geometry;
}

}  // namespace orv_toolkit_xaml_sys::shim
