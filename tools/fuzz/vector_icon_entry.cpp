// Fuzz entry for vector icon descriptions, the text of the icon files found
// in asset folders: the shim reads the viewport and path lines, builds each
// path's geometry and, for single-geometry icons, unites fills and widened
// strokes into one area. Besides "never crash", every figure read comes
// from a move in the data, and the united area holds finite points inside
// the range the area operations clamp to, whatever numbers the file holds
// ("inf" and "nan" read as the C library reads them).

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry_support.hpp"
#include "vector_icons.hpp"

namespace {

using orv_fuzz::fail;
using orv_toolkit_xaml_sys::shim::VectorIcon;
using orv_toolkit_xaml_sys::shim::VectorPath;

// Coordinates are clamped to a billion units and a stroke to twice that
// width; miter joins reach ten half-widths further.
constexpr double kReach = 1e11;

bool inside(orv_ui::Point p) { return std::abs(p.x) <= kReach && std::abs(p.y) <= kReach; }

void check_area(const orv_ui::PathGeometry& area, std::string_view text) {
  for (const orv_ui::PathFigure& figure : area.figures) {
    if (!inside(figure.start)) fail("a united point out of range", text);
    for (const orv_ui::PathSegment& segment : figure.segments) {
      const auto* line = std::get_if<orv_ui::LineSegment>(&segment);
      if (!line) fail("a curve in the united area", text);
      if (!inside(line->to)) fail("a united point out of range", text);
    }
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using orv_fuzz::bytes_of;
  return {
      bytes_of("V 24 24\nP #FF000000 1 none 0\tM 9 16.2 L 4.8 12 L 3.4 13.4 L 9 19 L 21 7 L 19.6 5.6 Z"),
      bytes_of("V 16 16\nP none 0 #FF336699 1.5 Round Round\tM 2 2 C 4 0 12 0 14 2 L 14 14\n"
               "P #80FF0000 0 #FF000000 2 Square Bevel\tM 0 0 L 16 0 L 16 16 L 0 16 Z M 4 4 L 12 4 L 12 12 Z"),
      bytes_of("V 0x18 1.8e1\nP #ff00ff00 -3 #FF000000 0x1p1 Flat Miter\tM0,0L10,0,10,10z\r\nP #FF000000 1\tM 1 1"),
      bytes_of("V 24 24\nP #FF000000 0 #FF000000 1e400\tM inf nan L -infinity 3 C 1e39 0 0 1e39 1 1\nV x 3"),
      bytes_of("V 24 24\nP #FF000000 0 #FF000000 3 Round Round\tM 5 5 L 5 5 L 5 5\nP #FF000000 0 none 1\tL 1 1"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The shim receives the description as a C string.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const VectorIcon icon = orv_toolkit_xaml_sys::shim::parse_vector_icon(text.c_str());
  if (icon.paths.size() > size) fail("more paths than lines", text);

  for (const VectorPath& path : icon.paths) {
    if (path.cap.size() > 15 || path.join.size() > 15) fail("a cap or join name past its width", text);
    const orv_ui::GeometryRef geometry = orv_toolkit_xaml_sys::shim::build_path_geometry(path, path.even_odd);
    if (!geometry) continue;
    std::size_t moves = 0;
    for (char c : path.data) moves += c == 'M';
    if (geometry->figures.empty() || geometry->figures.size() > moves) fail("figures that no move began", text);
  }
  if (const auto area = orv_toolkit_xaml_sys::shim::combine_icon_geometry(icon)) check_area(*area, text);
  return 0;
}
