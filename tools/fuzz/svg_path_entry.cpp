// Fuzz entry for the SVG path data reader: icon outlines come from built-in
// documents and from path data an application passes in. Besides "never
// crash", what it reads stays in proportion to the data (an arc gives at
// most four curves), reading stops for good at the first error (an invalid
// byte after the data changes nothing), and data whose numbers are plain
// decimals of at most nine integer digits gives finite points only.

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry_support.hpp"
#include "orv/spec/drawing/svg_path.hpp"

namespace {

using orv_fuzz::fail;
using orv_geometry::Point;
using orv_spec::OutlineFigure;

// Bit for bit, so that NaN points compare as themselves.
bool same(Point a, Point b) {
  return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
         std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

bool same(const std::vector<OutlineFigure>& a, const std::vector<OutlineFigure>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t f = 0; f < a.size(); ++f) {
    if (!same(a[f].start, b[f].start) || a[f].closed != b[f].closed || a[f].segments.size() != b[f].segments.size())
      return false;
    for (std::size_t s = 0; s < a[f].segments.size(); ++s) {
      const auto& x = a[f].segments[s];
      const auto& y = b[f].segments[s];
      if (x.index() != y.index()) return false;
      if (const auto* line = std::get_if<orv_spec::OutlineLine>(&x)) {
        if (!same(line->to, std::get<orv_spec::OutlineLine>(y).to)) return false;
      } else {
        const auto& c = std::get<orv_spec::OutlineCurve>(x);
        const auto& d = std::get<orv_spec::OutlineCurve>(y);
        if (!same(c.control1, d.control1) || !same(c.control2, d.control2) || !same(c.to, d.to)) return false;
      }
    }
  }
  return true;
}

// No exponent and no run of more than nine digits before a point: far too
// small a range for sums of the data's size to overflow.
bool modest_numbers(std::string_view data) {
  int integer_digits = 0;
  bool fraction = false;
  for (char c : data) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '0' && c <= '9') {
      if (!fraction && ++integer_digits > 9) return false;
    } else {
      fraction = c == '.';
      integer_digits = 0;
    }
  }
  return true;
}

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool all_finite(const std::vector<OutlineFigure>& figures) {
  for (const OutlineFigure& figure : figures) {
    if (!finite(figure.start)) return false;
    for (const orv_spec::OutlineSegment& segment : figure.segments) {
      if (const auto* line = std::get_if<orv_spec::OutlineLine>(&segment)) {
        if (!finite(line->to)) return false;
      } else if (const auto& curve = std::get<orv_spec::OutlineCurve>(segment);
                 !finite(curve.control1) || !finite(curve.control2) || !finite(curve.to)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  using orv_fuzz::bytes_of;
  return {
      bytes_of("M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z"),
      bytes_of("m2 2h10v10H2zM5 5 l1,1 .5.5-1e1+2E-1"),
      bytes_of("M0 0C1 2 3 4 5 6s7 8 9 10c1 1 2 2 3 3S1 1 0 0Z"),
      bytes_of("M12 2a10 10 0 1 0 0.001 0zM3 3A5 3 30 0 1 9 9a1 1 0 011 1A0 4 0 0 0 2 2"),
      bytes_of("M1 1\t\r\n\f,L2 2Q3 3 4 4T5 5"),
      bytes_of("M0 0A1e-3 1e-3 90 1 1 1000 1000a1 1 0 1 1 0.0000001 0"),
      // Ends closer than half the smallest double apart.
      bytes_of("M0 0A1 1 0 0 0 0." + std::string(320, '0') + "5 0"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<OutlineFigure> figures = orv_spec::read_svg_path(text);

  std::size_t segments = 0;
  for (const OutlineFigure& figure : figures) segments += figure.segments.size();
  if (figures.size() > size || segments > 4 * size) fail("more outline than the data spells", text);
  const std::size_t first = text.find_first_not_of(" \t\n\r\f,");
  if (!figures.empty() && text[first] != 'M' && text[first] != 'm')
    fail("an outline from data that does not begin with a move", text);

  if (!same(orv_spec::read_svg_path(std::string(text) + " !"), figures))
    fail("an invalid byte after the data changed what it reads", text);
  if (modest_numbers(text) && !all_finite(figures)) fail("a point beyond the numbers of modest data", text);
  return 0;
}
