// Fuzz entry for the framework's own icon documents: image bytes that look
// like one become a vector icon description, which the shim's reader then
// reads. Any bytes reach this check before the picture decoder. A
// description is only made from bytes in a writer's exact frame; it reads
// back as one black path in a 24-unit viewport under the frame's fill rule;
// its geometry has the figures and segments the path data gives, at the
// data's points as the description's floats hold them.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "entry_support.hpp"
#include "orv/spec/drawing/svg_path.hpp"
#include "orv/spec/icons.hpp"
#include "orv/toolkit_winui/icon_documents.hpp"
#include "vector_icons.hpp"

namespace {

using orv_fuzz::fail;

constexpr std::string_view kEvenOddStart =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d=")";
constexpr std::string_view kNonZeroStart = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d=")";
constexpr std::string_view kEnd = R"("/></svg>)";

// The shortest text of a double read back as a float may round apart from
// the double cast to float, by one step at most.
bool near(double written, float read) {
  const float cast = static_cast<float>(written);
  return cast == read || std::nextafter(cast, read) == read;
}

bool near(orv_geometry::Point written, orv_ui::Point read) {
  return near(written.x, static_cast<float>(read.x)) && near(written.y, static_cast<float>(read.y));
}

// The data's outline against the geometry built from the description.
bool matches(const std::vector<orv_spec::OutlineFigure>& outline, const orv_ui::PathGeometry& geometry) {
  if (outline.size() != geometry.figures.size()) return false;
  for (std::size_t f = 0; f < outline.size(); ++f) {
    const orv_spec::OutlineFigure& written = outline[f];
    const orv_ui::PathFigure& read = geometry.figures[f];
    if (!near(written.start, read.start) || written.closed != read.closed ||
        written.segments.size() != read.segments.size())
      return false;
    for (std::size_t s = 0; s < written.segments.size(); ++s) {
      if (const auto* line = std::get_if<orv_spec::OutlineLine>(&written.segments[s])) {
        const auto* read_line = std::get_if<orv_ui::LineSegment>(&read.segments[s]);
        if (!read_line || !near(line->to, read_line->to)) return false;
      } else {
        const auto& curve = std::get<orv_spec::OutlineCurve>(written.segments[s]);
        const auto* read_curve = std::get_if<orv_ui::BezierSegment>(&read.segments[s]);
        if (!read_curve || !near(curve.control1, read_curve->control1) ||
            !near(curve.control2, read_curve->control2) || !near(curve.to, read_curve->to))
          return false;
      }
    }
  }
  return true;
}

std::vector<std::uint8_t> document(std::string_view start, std::string_view data) {
  std::string text(start);
  text += data;
  text += kEnd;
  return orv_fuzz::bytes_of(text);
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  // Two built-in icons as drawn, and documents a piece makes from path data.
  for (int icon : {43, 12})
    if (const auto svg = orv_spec::icon_svg(static_cast<orv_spec::Icon>(icon))) seeds.push_back(orv_fuzz::bytes_of(*svg));
  seeds.push_back(document(kNonZeroStart, "M0 0h10v10z m2 2 h1 a3 3 0 1 1 4 4"));
  seeds.push_back(document(kNonZeroStart, "M0 0L1 1&quot;L5 5&amp;&lt;&gt;"));
  seeds.push_back(document(kEvenOddStart, "M1 1C1 2 3 4 5 6S7 8 9 10M3e38 0"));
  seeds.push_back(document(kNonZeroStart, "M0 0L1 1&#34;"));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> description = orv_toolkit_winui::icon_document_description(bytes);
  if (!description) return 0;

  const bool even_odd = text.starts_with(kEvenOddStart);
  if ((!even_odd && !text.starts_with(kNonZeroStart)) || !text.ends_with(kEnd))
    fail("a description from bytes outside the writers' frame", text);
  if (description->find('\0') != std::string::npos) fail("a description that is no C string", text);

  const auto icon = orv_toolkit_xaml_sys::shim::parse_vector_icon(description->c_str());
  if (icon.width != 24 || icon.height != 24 || icon.paths.size() != 1) fail("a description of another shape", *description);
  const auto& path = icon.paths.front();
  if (path.fill != 0xFF000000 || path.stroke != 0 || path.even_odd != even_odd)
    fail("a description of another fill", *description);
  const orv_ui::GeometryRef geometry = orv_toolkit_xaml_sys::shim::build_path_geometry(path, path.even_odd);
  if (!geometry) fail("a description whose path data does not read", *description);

  // Data with no escape is read as it stands.
  const std::size_t start = (even_odd ? kEvenOddStart : kNonZeroStart).size();
  const std::string_view value = text.substr(start, text.size() - start - kEnd.size());
  if (value.find('&') == std::string_view::npos && !matches(orv_spec::read_svg_path(value), *geometry))
    fail("the description's geometry differs from the path data", text);
  return 0;
}
