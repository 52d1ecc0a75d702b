/*
 * Parses icon text line by line into paths, turns each path's outline data into geometry, and then
 * either wraps the geometries in canvas and viewbox elements or unites them into one. Lines that
 * cannot be read are dropped, while an unknown command in outline data rejects that whole path.
 * The element route skips a rejected path and shows the others; the combining route gives up on
 * the icon. In both routes a path's packed colour being nonzero decides whether it is filled or
 * stroked.
 */
#include "vector_icons.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <type_traits>

#include "c_numbers.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "image_views.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/geometry_ops.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kFlatteningTolerance = 0.01;
// Used only where strokes are widened; the path elements are given no limit here.
constexpr double kMiterLimit = 10;

// A cursor over one line that reads as the C scanner would: blanks are
// skipped before every field, strings stop at a blank or their width.
struct Scanner {
  std::string_view text;
  std::size_t at = 0;

  static bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  void skip_blanks() {
    while (at < text.size() && blank(text[at])) ++at;
  }
  // The width can cut a word in two, and the rest becomes the next field: a 40-character word read
  // with width 31 leaves 9 characters behind.
  std::optional<std::string> word(std::size_t width) {
    skip_blanks();
    std::size_t start = at;
    while (at < text.size() && !blank(text[at]) && at - start < width) ++at;
    if (at == start) return std::nullopt;
    return std::string(text.substr(start, at - start));
  }
  std::optional<int> integer() {
    skip_blanks();
    std::size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == digits) {
      // A lone sign is not a number, so the cursor goes back to it and the next read sees it
      // again.
      at = start;
      return std::nullopt;
    }
    long long v = 0;
    std::string_view body = text.substr(start, at - start);
    // from_chars accepts a minus sign but not a plus.
    if (body.front() == '+') body.remove_prefix(1);
    const auto read = std::from_chars(body.data(), body.data() + body.size(), v);
    // Out of range: some value, never 0.
    if (read.ec != std::errc() || v > INT32_MAX || v < INT32_MIN) return -1;
    return int(v);
  }
  // As strtod and strtof read (and so "%lf"); nothing read leaves the
  // cursor where it was.
  template <class T>
  std::optional<T> number() {
    const std::string_view rest = text.substr(at);
    std::optional<CNumber<T>> read;
    if constexpr (std::is_same_v<T, float>) read = read_c_float(rest);
    else read = read_c_double(rest);
    if (!read) return std::nullopt;
    at += read->length;
    return read->value;
  }
};

// Accepts exactly '#' and eight hex digits, alpha first: "#FF102030" gives 0xFF102030. Anything
// else gives 0, which counts as no colour, as does a literal "#00000000". Checking the end catches
// a token such as "#12G45678", where the conversion stops early without an error.
uint32_t color_token(const std::string& token) {
  if (token.size() != 9 || token[0] != '#') return 0;
  uint32_t v = 0;
  auto [end, error] = std::from_chars(token.data() + 1, token.data() + 9, v, 16);
  return error == std::errc() && end == token.data() + 9 ? v : 0;
}

std::optional<VectorPath> read_path_line(std::string_view line) {
  std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  // The caller passes only lines starting with 'P', so the tab is at index 1 or later and the
  // length cannot wrap below zero.
  Scanner s{line.substr(1, tab - 1)};
  auto fill = s.word(31);
  auto even_odd = fill ? s.integer() : std::nullopt;
  auto stroke = even_odd ? s.word(31) : std::nullopt;
  auto width = stroke ? s.number<double>() : std::nullopt;
  // Each field is read only if the one before it was, so a width being present proves that fill,
  // rule and stroke are too, and the dereferences below are valid.
  if (!width) return std::nullopt;
  VectorPath p;
  p.fill = color_token(*fill);
  p.even_odd = *even_odd != 0;
  p.stroke = color_token(*stroke);
  p.width = *width;
  p.cap = s.word(15).value_or("");
  // The join comes after the cap, so without a cap there is nothing left to read.
  if (!p.cap.empty()) p.join = s.word(15).value_or("");
  p.data = std::string(line.substr(tab + 1));
  return p;
}

// Names match with exact case; an empty or unknown one gives a flat cap, as join_of falls back to
// a miter.
orv_ui::PenLineCap cap_of(const std::string& cap) {
  return cap == "Round" ? orv_ui::PenLineCap::round : cap == "Square" ? orv_ui::PenLineCap::square : orv_ui::PenLineCap::flat;
}

orv_ui::PenLineJoin join_of(const std::string& join) {
  return join == "Round" ? orv_ui::PenLineJoin::round : join == "Bevel" ? orv_ui::PenLineJoin::bevel : orv_ui::PenLineJoin::miter;
}

// The tint's colour with the path colour's alpha scaled by the tint's.
uint32_t tinted(uint32_t own, uint32_t tint) {
  // Adding 127 rounds to the nearest step: alphas 0x80 and 0x80 give (16384 + 127) / 255 = 64, or
  // 0x40. A fully opaque path takes exactly the tint's alpha.
  uint32_t alpha = ((own >> 24) * (tint >> 24) + 127) / 255;
  return alpha << 24 | (tint & 0xFFFFFF);
}

orv_ui::Stretch viewbox_stretch(int32_t stretch) {
  return stretch == 1 ? orv_ui::Stretch::uniform_to_fill : stretch == 2 ? orv_ui::Stretch::fill : orv_ui::Stretch::uniform;
}

}  // namespace

// Null text gives an icon of zero size without paths, which vector_icon_element refuses. A later
// 'V' line overrides an earlier one, and lines starting with other letters are ignored.
VectorIcon parse_vector_icon(const char* text) {
  VectorIcon icon;
  if (!text) return icon;
  std::string_view all(text);
  std::size_t start = 0;
  // Equality lets the last line through when no newline ends it; after a final newline it costs
  // one empty pass. The step past the end then stops the loop.
  while (start <= all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    if (!line.empty() && line[0] == 'V') {
      Scanner s{line.substr(1)};
      if (auto w = s.number<double>()) {
        icon.width = *w;
        if (auto h = s.number<double>()) icon.height = *h;
      }
    } else if (!line.empty() && line[0] == 'P') {
      if (auto path = read_path_line(line)) icon.paths.push_back(std::move(*path));
    }
    start = end + 1;
  }
  return icon;
}

// The fill rule comes from the parameter; the path's own even_odd is not read. Every command
// letter takes one set of coordinates, so in "M0 0 L10 0 10 10" the second pair is met as a
// command and the result is null.
orv_ui::GeometryRef build_path_geometry(const VectorPath& path, bool even_odd) {
  auto g = std::make_shared<orv_ui::PathGeometry>();
  g->fill_rule = even_odd ? orv_ui::FillRule::even_odd : orv_ui::FillRule::nonzero;
  std::string_view d = path.data;
  std::size_t at = 0;
  // Points into the figures vector, so it has to be taken anew after each push_back, which may
  // move the elements.
  orv_ui::PathFigure* figure = nullptr;
  auto separator = [](char c) { return c == ' ' || c == ','; };
  // A number after separators; 0 when none reads, and reading goes on at
  // the same byte, which then decides as a command.
  auto number = [&]() -> float {
    while (at < d.size() && separator(d[at])) ++at;
    Scanner s{d, at};
    auto v = s.number<float>();
    if (!v) return 0;
    // The position moves on only after a successful read. In "M5 Z" the y reads as 0 and Z is
    // still there to close the figure.
    at = s.at;
    return *v;
  };
  while (true) {
    while (at < d.size() && separator(d[at])) ++at;
    if (at >= d.size()) break;
    char c = d[at++];
    if (c == 'M') {
      // Declarators in one declaration are evaluated in order, so x is read before y; as plain
      // call arguments their order would be unspecified.
      float x = number(), y = number();
      g->figures.push_back({{x, y}, {}, false, true});
      figure = &g->figures.back();
    } else if (c == 'L') {
      if (!figure) return nullptr;
      float x = number(), y = number();
      figure->segments.push_back(orv_ui::LineSegment{{x, y}});
    } else if (c == 'C') {
      if (!figure) return nullptr;
      std::array<float, 6> v{};
      for (float& n : v) n = number();
      figure->segments.push_back(orv_ui::BezierSegment{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
    } else if (c == 'Z' || c == 'z') {
      // A close before the first M is ignored, whereas L or C there rejects the path.
      if (figure) figure->closed = true;
    } else {
      return nullptr;
    }
  }
  if (g->figures.empty()) return nullptr;
  return g;
}

void apply_path_theme_style(Element& path, bool fill, bool stroke) {
  // One shared style per combination, so every themed path follows theme
  // switches through the same resource.
  static const std::array<orv_ui::StyleRef, 4> styles = [] {
    std::array<orv_ui::StyleRef, 4> out;
    // Bit 0 of the index stands for fill and bit 1 for stroke: index 2 themes the stroke alone,
    // and index 0 is a style without setters. The lookup below packs its flags the same way.
    for (int i = 0; i < 4; ++i) {
      auto style = std::make_shared<orv_ui::Style>();
      if (i & 1) style->setters.push_back({Prop::fill, orv_ui::ThemeKey{"TextFillColorPrimaryBrush"}});
      if (i & 2) style->setters.push_back({Prop::stroke, orv_ui::ThemeKey{"TextFillColorPrimaryBrush"}});
      out[std::size_t(i)] = style;
    }
    return out;
  }();
  path.set_style(styles[std::size_t((fill ? 1 : 0) | (stroke ? 2 : 0))]);
}

Ref<Element> vector_icon_element(const char* description, int32_t stretch, uint32_t color, int32_t mode) {
  VectorIcon icon = parse_vector_icon(description);
  // Written as negated comparisons so that a NaN size is turned away too.
  if (icon.paths.empty() || !(icon.width > 0) || !(icon.height > 0)) return nullptr;
  Ref<Element> canvas = create_element(Kind::canvas);
  canvas->set(Prop::width, icon.width);
  canvas->set(Prop::height, icon.height);
  bool any = false;
  for (const VectorPath& p : icon.paths) {
    orv_ui::GeometryRef geometry = build_path_geometry(p, p.even_odd);
    if (!geometry) continue;
    Ref<Element> path = create_element(Kind::path);
    path->set(Prop::data, geometry);
    if (mode == 2) {
      apply_path_theme_style(*path, p.fill != 0, p.stroke != 0);
    } else {
      uint32_t fill = mode == 0 ? p.fill : tinted(p.fill, color);
      uint32_t stroke = mode == 0 ? p.stroke : tinted(p.stroke, color);
      // The test uses the path's own colour, not the tinted one: a tint with zero alpha still sets
      // a brush, merely a transparent one.
      if (p.fill) path->set(Prop::fill, brush_from_argb(fill));
      if (p.stroke) path->set(Prop::stroke, brush_from_argb(stroke));
    }
    // Needed in every mode, since the theme style supplies only brushes.
    if (p.stroke) {
      path->set(Prop::stroke_thickness, p.width);
      path->set(Prop::stroke_line_cap, orv_ui::enum_value(cap_of(p.cap)));
      path->set(Prop::stroke_line_join, orv_ui::enum_value(join_of(p.join)));
    }
    if (auto added = canvas->append_child(path); !added) fail(added.error());
    any = true;
  }
  // An empty canvas counts as failure, so callers can keep what they had.
  if (!any) return nullptr;
  Ref<Element> viewbox = create_element(Kind::viewbox);
  viewbox->set(Prop::stretch, orv_ui::enum_value(viewbox_stretch(stretch)));
  if (auto set = viewbox->set_child(canvas); !set) fail(set.error());
  return viewbox;
}

std::optional<orv_ui::PathGeometry> combine_icon_geometry(const VectorIcon& icon) {
  std::vector<orv_ui::PathGeometry> parts;
  // One budget for the whole icon, however many paths it has. Strokes are
  // flattened as they are widened, the fills only as they are united: past
  // the budget (no real icon comes near it), fills lose their curves first.
  orv_ui::CurveBudget budget;
  for (const VectorPath& p : icon.paths) {
    // Paths that draw nothing are passed over before their outline is parsed, so bad data in one
    // does not fail the icon.
    if (!p.fill && !p.stroke) continue;
    orv_ui::GeometryRef g = build_path_geometry(p, p.even_odd);
    if (!g) return std::nullopt;
    // A path with both fill and stroke contributes two parts: its outline and the widened band
    // around it.
    if (p.fill) parts.push_back(*g);
    if (p.stroke && p.width > 0) {
      const orv_ui::StrokeStyle style{p.width, cap_of(p.cap), join_of(p.join), kMiterLimit};
      parts.push_back(orv_ui::widen(*g, style, kFlatteningTolerance, budget));
    }
  }
  if (parts.empty()) return std::nullopt;
  return orv_ui::unite(parts, kFlatteningTolerance, budget);
}

ElementHandle* vector_icon_new(const char* description, int32_t stretch, uint32_t color, int32_t mode) {
  Ref<Element> content = vector_icon_element(description, stretch, color, mode);
  if (!content) return nullptr;
  return image_view(content, stretch, description ? description : "", color, mode);
}

// Rebuilds with the view's stored stretch, colour and mode. If the new description yields nothing,
// the view keeps both its old content and its old description, so the two stay in step.
void image_view_set_vector(ElementHandle* image, const char* description) {
  ImageView* view = image_view_of(element_of(image));
  if (!view) return;
  Ref<Element> content = vector_icon_element(description, view->stretch, view->color, view->mode);
  if (!content) return;
  image_view_apply(*image->element, content);
  view->description = description ? description : "";
}

}  // namespace orv_toolkit_xaml_sys::shim
