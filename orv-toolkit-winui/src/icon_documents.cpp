/*
 * Recognises an SVG icon document by its exact wrapper text and rewrites its one path as a short
 * drawing description. The wrapper is cut off, the attribute value unescaped, the path data parsed
 * by orv_spec::read_svg_path, and the figures written out again as absolute segments. A document
 * that fails one of these steps gives nullopt, so no partial description reaches the caller.
 */
#include "orv/toolkit_winui/icon_documents.hpp"

#include <fmt/format.h>

#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orv/spec/drawing/svg_path.hpp"

namespace orv_toolkit_winui {
namespace {

// Exactly what the two writers put around the path data: the built-in
// icons draw even-odd, an icon from path data keeps the SVG default.
constexpr std::string_view kEvenOddStart =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d=")";
constexpr std::string_view kNonZeroStart = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d=")";
constexpr std::string_view kEnd = R"("/></svg>)";

// The attribute's value with the writer's four escapes undone; none for
// any other reference.
std::optional<std::string> unescaped(std::string_view value) {
  constexpr std::pair<std::string_view, char> kEscapes[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}};
  std::string out;
  // One pass over the input, so what an escape yields is not read again: "&amp;lt;" becomes "&lt;"
  // and not "<".
  for (std::size_t at = 0; at < value.size();) {
    if (value[at] != '&') {
      out += value[at++];
      continue;
    }
    bool known = false;
    for (const auto& [entity, c] : kEscapes) {
      if (value.substr(at, entity.size()) == entity) {
        out += c;
        at += entity.size();
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
  }
  return out;
}

// The description's path data: absolute M, L, C and Z, one letter per segment.
bool append_outline(std::string& out, const std::vector<orv_spec::OutlineFigure>& figures) {
  bool finite = true;
  auto point = [&](orv_geometry::Point p) {
    // Coordinates must fit a float as well: 1e39 is a finite double but lies past float's range.
    // The text is written regardless; the false result tells the caller to drop it.
    finite = finite && std::isfinite(static_cast<float>(p.x)) && std::isfinite(static_cast<float>(p.y));
    fmt::format_to(std::back_inserter(out), " {} {}", p.x, p.y);
  };
  // A closed figure from (1.5, 2.5) with one line to (3.5, 4.5) gives "M 1.5 2.5 L 3.5 4.5 Z".
  for (const orv_spec::OutlineFigure& figure : figures) {
    if (&figure != &figures.front()) out += ' ';
    out += 'M';
    point(figure.start);
    for (const orv_spec::OutlineSegment& segment : figure.segments) {
      if (const auto* line = std::get_if<orv_spec::OutlineLine>(&segment)) {
        out += " L";
        point(line->to);
      } else {
        const auto& curve = std::get<orv_spec::OutlineCurve>(segment);
        out += " C";
        point(curve.control1);
        point(curve.control2);
        point(curve.to);
      }
    }
    if (figure.closed) out += " Z";
  }
  return finite;
}

}  // namespace

std::optional<std::string> icon_document_description(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool even_odd = text.starts_with(kEvenOddStart);
  if (!even_odd && !text.starts_with(kNonZeroStart)) return std::nullopt;
  if (!text.ends_with(kEnd)) return std::nullopt;
  const std::size_t start = (even_odd ? kEvenOddStart : kNonZeroStart).size();
  // Both start strings close with the quote that kEnd opens with, so a text sharing one quote
  // between them passes both tests while a byte too short. Without this check the length below
  // would wrap around.
  if (text.size() < start + kEnd.size()) return std::nullopt;
  const std::string_view value = text.substr(start, text.size() - start - kEnd.size());
  if (value.find('"') != std::string_view::npos) return std::nullopt;  // more than one path
  const std::optional<std::string> data = unescaped(value);
  if (!data) return std::nullopt;
  const std::vector<orv_spec::OutlineFigure> figures = orv_spec::read_svg_path(*data);
  if (figures.empty()) return std::nullopt;
  std::string description = fmt::format("V 24 24\nP #FF000000 {} none 0\t", even_odd ? 1 : 0);
  if (!append_outline(description, figures)) return std::nullopt;
  return description;
}

}  // namespace orv_toolkit_winui
