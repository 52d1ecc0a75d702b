// Random drawing lists lowered and compared with a plain model of the
// command format: one function per item that writes the records and texts
// the opcode table calls for, with its own colour packing, coordinate form
// and geometry keys. Values come from a table that holds the awkward ones
// (halves of a millionth, negative zero, not-a-number, infinities, values
// past the coordinate form's range).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/geometry/decimal.hpp"
#include "orv/spec/drawing/draw_commands.hpp"
#include "theme_env.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_spec::lowering_model {
namespace {

using Record = std::array<double, kCommandFields>;

// --- the model ------------------------------------------------------------------

double packed(const Rgba& color) {
  // Clamps and then truncates instead of rounding: 0.5 becomes 127, not 128. Not-a-number fails
  // the first comparison and ends as 0.
  auto channel = [](double c) -> std::uint32_t {
    if (c > 1) return 255;
    if (std::isnan(c) || c < 0) return 0;
    return static_cast<std::uint32_t>(std::trunc(c * 255));
  };
  // Alpha is the highest byte, then red, green and blue. Black at alpha 0.5 is 127 * 16777216 =
  // 2130706432. The largest result is 4294967295, which a double holds exactly.
  return static_cast<double>(channel(color.a) * 16777216.0 + channel(color.r) * 65536.0 + channel(color.g) * 256.0 +
                             channel(color.b));
}

// Reads the palette at the time of the call, so the model must run under the same theme as the
// lowering it is compared with.
double packed(const ColorRef& color) { return packed(color.resolve(theme_palette())); }

std::string coordinate(double v) {
  // std::round takes halves away from zero, so 2.0000005 becomes 2000001 millionths and is written
  // as 2.000001.
  const double millionths = std::round(v * 1000000);
  // Infinities take this branch too. Below 9e15 the rounded value is an exact integer in a double
  // and fits the cast that follows.
  if (std::isnan(millionths) || std::fabs(millionths) >= 9e15) return orv_geometry::plain_decimal(v);
  const auto scaled = static_cast<std::int64_t>(millionths);
  // Negating as unsigned can't overflow. Negative zero, or a tiny negative value that rounds to
  // zero, casts to plain 0 and so gets no minus sign.
  const std::uint64_t magnitude = scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : scaled;
  std::string out = (scaled < 0 ? "-" : "") + std::to_string(magnitude / 1000000);
  if (magnitude % 1000000 != 0) {
    // Padding to six digits keeps the leading zeros: 1 millionth is "000001". 250000 shrinks to
    // "25", and the loop stops because the fraction isn't zero.
    std::string fraction = fmt::format("{:06}", magnitude % 1000000);
    while (fraction.back() == '0') fraction.pop_back();
    out += "." + fraction;
  }
  return out;
}

// An element has storage for more points than some kinds use. Only the used ones go into texts and
// keys, so leftovers in the rest can't change either.
std::vector<Point> points_of(const PathElement& element) {
  // Indexed by kind, in the same order as the letters "MLQCZ" below: move and line have one point,
  // a quadratic two, a cubic three and a close none.
  constexpr std::size_t kUsed[] = {1, 1, 2, 3, 0};
  const std::size_t used = kUsed[static_cast<std::size_t>(element.kind)];
  return {element.points.begin(), element.points.begin() + static_cast<std::ptrdiff_t>(used)};
}

// 64-bit FNV-1a over the memory of each double, taken in the order fed. Because it hashes bits and
// not values, 0 and -0.0 give different keys.
double key(const std::vector<double>& fed) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (double value : fed) {
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);  // the hosts this runs on are little-endian
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ULL;
  }
  // 53 bits is what a double can hold exactly. A hash whose low bits are all zero becomes 1, so a
  // polygon or path never gets the key 0.
  const std::uint64_t low = hash & ((std::uint64_t{1} << 53) - 1);
  return low == 0 ? 1 : static_cast<double>(low);
}

class Model {
 public:
  std::vector<Record> records;
  // No record carries an index into this list, so texts must be added in the order of the records
  // they belong to.
  std::vector<std::string> texts;

  void item(const DrawItem& item) {
    // Overload resolution picks the lower() for the alternative held, so a new kind of item
    // doesn't compile until it has one.
    std::visit([&](const auto& variant) { lower(variant); }, item.value);
  }

 private:
  // Arguments left out are written as 0, and the comparison checks those unused fields too.
  void record(double op, double a1 = 0, double a2 = 0, double a3 = 0, double a4 = 0, double a5 = 0, double a6 = 0,
              double a7 = 0, double a8 = 0) {
    records.push_back({op, a1, a2, a3, a4, a5, a6, a7, a8});
  }

  static std::string points_text(const std::vector<Point>& points) {
    std::string out;
    for (const Point& p : points) out += (out.empty() ? "" : " ") + coordinate(p.x) + "," + coordinate(p.y);
    return out;
  }

  static std::string path_text(const std::vector<PathElement>& elements) {
    std::string out;
    for (const PathElement& element : elements) {
      if (!out.empty()) out += " ";
      out += "MLQCZ"[static_cast<std::size_t>(element.kind)];
      for (const Point& p : points_of(element)) out += " " + coordinate(p.x) + " " + coordinate(p.y);
    }
    return out;
  }

  static double polygon_key(const Shape::Polygon& polygon) {
    // 11 is the opcode for filling a polygon, but strokes and clips feed it as well, so one
    // polygon has the same key in each of those uses. The raw coordinates are hashed, not the
    // rounded ones that go into the text.
    std::vector<double> fed = {11};
    for (const Point& p : polygon.points) fed.insert(fed.end(), {p.x, p.y});
    return key(fed);
  }

  static double path_key(const Shape::Path& path) {
    // The fill rule is part of the key: the same elements with the other rule are a different
    // geometry.
    std::vector<double> fed = {15, path.even_odd ? 1.0 : 0.0};
    for (const PathElement& element : path.elements) {
      // Feeding the kind separates elements with equal points, such as a move and a line to the
      // same place.
      fed.push_back(static_cast<double>(element.kind));
      for (const Point& p : points_of(element)) fed.insert(fed.end(), {p.x, p.y});
    }
    return key(fed);
  }

  // The colour for the shape command: a solid's, or opaque white under a
  // gradient, whose record comes first.
  double paint(const Paint& paint) {
    // A solid adds neither a record nor a text; its colour travels in the shape command itself.
    if (const ColorRef* solid = paint.solid()) return packed(*solid);
    const std::vector<GradientStop>* stops = paint.stops();
    const double count = static_cast<double>(stops->size());
    // The last argument tells the gradients apart: 0 linear, 1 radial, 2 conic. Linear uses four
    // fields for its two points, while the others use the third for a radius or an angle.
    if (const auto* g = std::get_if<LinearGradient>(&paint.value)) record(14, g->start.x, g->start.y, g->end.x, g->end.y, count, 0);
    if (const auto* g = std::get_if<RadialGradient>(&paint.value)) record(14, g->center.x, g->center.y, g->radius, 0, count, 1);
    if (const auto* g = std::get_if<ConicGradient>(&paint.value)) record(14, g->center.x, g->center.y, g->angle, 0, count, 2);
    std::string text;
    for (const std::string& entry : gradient_stops_text(*stops)) text += (text.empty() ? "" : " ") + entry;
    // Added even when there are no stops, so each gradient record has its own text.
    texts.push_back(text);
    return packed(Rgba{1, 1, 1, 1});
  }

  void stroke_style(const StrokeStyle& style) {
    // The width isn't looked at, as it travels in the shape command. Nor is the dash offset, so an
    // offset with no dashes and otherwise default values writes nothing. A miter limit that is
    // not-a-number differs from 10 and does get a record.
    if (style.cap == LineCap::Butt && style.join == LineJoin::Miter && style.dashes.empty() &&
        style.miter_limit == 10)
      return;
    record(18, static_cast<double>(style.cap), static_cast<double>(style.join), style.miter_limit, style.dash_offset,
           static_cast<double>(style.dashes.size()));
    std::string text;
    // Dash lengths are written in full, without the rounding to millionths that coordinates get.
    for (double dash : style.dashes) text += (text.empty() ? "" : " ") + orv_geometry::plain_decimal(dash);
    texts.push_back(text);
  }

  // The variant holds one alternative, so at most one of these branches runs. Arcs and lines have
  // a single opcode for fill and stroke; a fill has width 0.
  void shape(const Shape& shape, bool stroke, double width, double color) {
    if (const auto* s = std::get_if<Shape::Rect>(&shape.value))
      record(stroke ? 1 : 0, s->x, s->y, s->width, s->height, 0, 0, width, color);
    if (const auto* s = std::get_if<Shape::RoundedRect>(&shape.value))
      record(stroke ? 13 : 2, s->x, s->y, s->width, s->height, s->radius, 0, width, color);
    if (const auto* s = std::get_if<Shape::Ellipse>(&shape.value))
      record(stroke ? 4 : 3, s->x, s->y, s->width, s->height, 0, 0, width, color);
    if (const auto* s = std::get_if<Shape::Arc>(&shape.value))
      record(5, s->x, s->y, s->width, s->height, s->start, s->sweep, width, color);
    if (const auto* s = std::get_if<Shape::Line>(&shape.value)) record(6, s->x1, s->y1, s->x2, s->y2, 0, 0, width, color);
    if (const auto* s = std::get_if<Shape::Polygon>(&shape.value)) {
      // The outline itself is in the text, and the record only carries its key.
      record(stroke ? 12 : 11, polygon_key(*s), 0, 0, 0, 0, 0, width, color);
      texts.push_back(points_text(s->points));
    }
    if (const auto* s = std::get_if<Shape::Path>(&shape.value)) {
      // The fill rule goes in the sixth field here, but in the fifth for a clip.
      record(stroke ? 16 : 15, path_key(*s), 0, 0, 0, 0, s->even_odd ? 1 : 0, width, color);
      texts.push_back(path_text(s->elements));
    }
  }

  void lower(const DrawItem::Fill& fill) {
    const double color = paint(fill.paint);
    shape(fill.shape, false, 0, color);
  }
  void lower(const DrawItem::Stroke& stroke) {
    // A plain stroke puts its style before its gradient; instanced items do it the other way
    // round.
    stroke_style(stroke.style);
    const double color = paint(stroke.paint);
    shape(stroke.shape, true, stroke.style.width, color);
  }
  void lower(const DrawItem::Text& text) {
    // 255 means that no weight was set. A family that is present but empty still asks for the font
    // record.
    if (text.italic || text.family || text.weight != 255) {
      // Weights 0 to 8 become 100 to 900, so 0 stays free to mean unset.
      record(19, text.weight == 255 ? 0 : text.weight * 100 + 100, text.italic ? 1 : 0);
      std::string family = text.family.value_or("");
      // Only the family loses these two control characters. The drawn text is passed on unchanged.
      for (char& c : family)
        if (c == '\x1E' || c == '\x1F') c = ' ';
      texts.push_back(family);
    }
    // Both alignments share one number: centre (1) with baseline (2) gives 1 * 4 + 2 = 6. Four is
    // enough room because the vertical value stays below 4.
    record(7, text.x, text.y, 0, 0, text.size,
           static_cast<double>(text.horizontal) * 4 + static_cast<double>(text.vertical), 0, packed(text.color));
    texts.push_back(text.text);
  }
  void lower(const DrawItem::Instanced& instanced) {
    const auto& offsets = instanced.offsets;
    // Must come before the paint, or a gradient would leave its record and text behind with
    // nothing to draw.
    if (offsets.empty()) return;
    const double color = paint(instanced.paint);
    record(20, static_cast<double>(offsets.size()));
    for (std::size_t i = 0; i < offsets.size(); i += 4) {
      // The rest of the record starts at zero, so five offsets give two records and the second
      // ends in three zero pairs. The count in record 20 tells those from real offsets at the
      // origin.
      Record r{21};
      for (std::size_t j = 0; j < 4 && i + j < offsets.size(); ++j) {
        r[1 + 2 * j] = offsets[i + j].x;
        r[2 + 2 * j] = offsets[i + j].y;
      }
      records.push_back(r);
    }
    // The style comes after the offsets, directly before the shape.
    if (instanced.stroke) stroke_style(*instanced.stroke);
    shape(instanced.shape, instanced.stroke.has_value(), instanced.stroke ? instanced.stroke->width : 0, color);
  }
  void lower(const DrawItem::Image& image) {
    // The source rectangle is its own record ahead of the image, left out when there is none.
    if (const auto& s = image.source) record(23, s->x, s->y, s->width, s->height);
    const auto& d = image.destination;
    // The id becomes a double, so ids above 2^53 may be rounded; the largest 64-bit id turns into
    // 2^64.
    record(22, d.x, d.y, d.width, d.height, static_cast<double>(image.image_id), image.opacity);
  }
  // The sixth argument names the form of the clip: 0 box, 1 rounded box, 2 ellipse, 3 path, 4
  // polygon. An arc clips to its whole box, without its angles.
  void lower(const DrawItem::Clip& clip) {
    const Shape& s = clip.shape;
    if (const auto* r = std::get_if<Shape::Rect>(&s.value)) record(17, r->x, r->y, r->width, r->height, 0, 0);
    if (const auto* r = std::get_if<Shape::RoundedRect>(&s.value))
      record(17, r->x, r->y, r->width, r->height, r->radius, 1);
    if (const auto* e = std::get_if<Shape::Ellipse>(&s.value)) record(17, e->x, e->y, e->width, e->height, 0, 2);
    if (const auto* a = std::get_if<Shape::Arc>(&s.value)) record(17, a->x, a->y, a->width, a->height, 0, 0);
    if (const auto* l = std::get_if<Shape::Line>(&s.value)) {
      // A line clips to the box around its ends: (10, 5) to (2, 9) gives 2, 5, 8, 4. fmin skips a
      // single not-a-number, so x or y is one only if both ends are, and then the clip is an empty
      // box at the origin.
      const double x = std::fmin(l->x1, l->x2), y = std::fmin(l->y1, l->y2);
      if (std::isnan(x) || std::isnan(y))
        record(17, 0, 0, 0, 0, 0, 0);
      else
        record(17, x, y, std::fmax(l->x1, l->x2) - x, std::fmax(l->y1, l->y2) - y, 0, 0);
    }
    if (const auto* p = std::get_if<Shape::Polygon>(&s.value)) {
      texts.push_back(points_text(p->points));
      record(17, polygon_key(*p), 0, 0, 0, 0, 4);
    }
    if (const auto* p = std::get_if<Shape::Path>(&s.value)) {
      texts.push_back(path_text(p->elements));
      record(17, path_key(*p), 0, 0, 0, p->even_odd ? 1 : 0, 3);
    }
  }
  void lower(const DrawItem::Shadow& shadow) {
    // An item without a shadow is still a record, with zeros throughout.
    if (!shadow.shadow) return record(24);
    const auto& s = *shadow.shadow;
    // The blur is the third argument and is never negative or not-a-number, unlike the offsets,
    // which pass through as they are.
    record(24, s.dx, s.dy, std::isnan(s.blur) || s.blur < 0 ? 0 : s.blur, 0, 0, 0, 0, packed(s.color));
  }
  void lower(const DrawItem::Blend& blend) { record(25, blend.mode); }
  void lower(const DrawItem::Save&) { record(8); }
  void lower(const DrawItem::Restore&) { record(9); }
  void lower(const DrawItem::Transform& t) {
    record(10, t.matrix.a, t.matrix.b, t.matrix.c, t.matrix.d, t.matrix.e, t.matrix.f);
  }
};

// --- the generator ----------------------------------------------------------------

class Generator {
 public:
  explicit Generator(std::uint64_t seed) : rng_(seed) {}

  std::vector<DrawItem> items() {
    std::vector<DrawItem> out;
    // Up to 15 items; an empty list is possible and must lower to nothing.
    for (unsigned i = 0, n = pick(16); i < n; ++i) out.push_back(item());
    return out;
  }

 private:
  unsigned pick(std::size_t n) { return static_cast<unsigned>(rng_() % n); }
  bool chance(unsigned percent) { return pick(100) < percent; }

  double number() {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The values around 9e9 straddle the point where coordinates switch from millionths to the
    // plain form: 8.99e9 stays below it, 9e9 reaches it.
    static const double kValues[] = {0,      -0.0,      1,         -1.5,         0.25,  3,      2.0000005,
                                     0.0000004, -0.0000006, 0.0000005, -0.0000005, 1e-7, 123456.789, -98765.4321,
                                     8.99e9,   9e9,       -9e9,      1e15,         1e300, -kInf,  kInf,
                                     std::nan(""), 0.1 + 0.2, 1.0 / 3};
    if (chance(30)) return std::uniform_real_distribution<double>(-1000, 1000)(rng_);
    return kValues[pick(std::size(kValues))];
  }
  // Braces evaluate from left to right, so x is drawn before y.
  Point point() { return {number(), number()}; }
  double channel() {
    // Includes values outside 0 to 1 for the clamping, and fractions such as 0.999, which
    // truncates to 254 where rounding would give 255.
    constexpr double kChannels[] = {0, 1, 0.999, 0.5, -0.2, 1.5, 0.2, 1.0 / 255, 254.5 / 255};
    return chance(20) ? std::nan("") : kChannels[pick(std::size(kChannels))];
  }
  Rgba rgba() { return {channel(), channel(), channel(), channel()}; }
  ColorRef color() {
    switch (pick(3)) {
      case 0: return rgba();
      case 1: return LightDark{rgba(), rgba()};
      default:
        return ColorRef::role(static_cast<ThemeRole>(pick(16)), chance(50) ? std::optional(channel()) : std::nullopt);
    }
  }
  std::vector<GradientStop> stops() {
    std::vector<GradientStop> out;
    // No stops at all is a valid draw, for the gradient with an empty text.
    for (unsigned i = 0, n = pick(4); i < n; ++i) out.push_back({number(), color()});
    return out;
  }
  Paint paint() {
    switch (pick(5)) {
      case 0: return LinearGradient{stops(), point(), point()};
      case 1: return RadialGradient{stops(), point(), number()};
      case 2: return ConicGradient{stops(), point(), number()};
      default: return color();
    }
  }

  Shape shape() {
    switch (pick(7)) {
      case 0: return Shape::Rect{number(), number(), number(), number()};
      case 1: return Shape::RoundedRect{number(), number(), number(), number(), number()};
      case 2: return Shape::Ellipse{number(), number(), number(), number()};
      case 3: return Shape::Arc{number(), number(), number(), number(), number(), number()};
      case 4: return Shape::Line{number(), number(), number(), number()};
      case 5: {
        Shape::Polygon polygon;
        for (unsigned i = 0, n = pick(6); i < n; ++i) polygon.points.push_back(point());
        return polygon;
      }
      default: {
        Shape::Path path;
        path.even_odd = chance(50);
        for (unsigned i = 0, n = pick(7); i < n; ++i) {
          PathElement element;
          element.kind = static_cast<PathElement::Kind>(pick(5));
          // Only the points the kind uses count; the others stay (0, 0).
          for (std::size_t j = 0; j < points_of(element).size(); ++j) element.points[j] = point();
          path.elements.push_back(element);
        }
        return path;
      }
    }
  }

  StrokeStyle stroke_style() {
    StrokeStyle style;
    style.width = number();
    // Returning here keeps the no-record path of the stroke style in regular use, with only the
    // width varying.
    if (chance(40)) return style;  // the painter's defaults
    for (unsigned i = 0, n = pick(4); i < n; ++i) style.dashes.push_back(number());
    style.miter_limit = chance(50) ? 10 : number();
    style.dash_offset = number();
    style.cap = static_cast<LineCap>(pick(3));
    style.join = static_cast<LineJoin>(pick(3));
    return style;
  }

  std::string text() {
    // The literals are split after the escapes because a hex escape takes every hex digit that
    // follows: unsplit, the first would read \x1Fb.
    constexpr std::string_view kTexts[] = {"", "Hello", "a\x1F" "b", "\xc3\xa9t\xc3\xa9", "x\x1E" "y z", "Noto Sans"};
    return std::string(kTexts[pick(std::size(kTexts))]);
  }

  orv_geometry::Rect rect() { return {number(), number(), number(), number()}; }

  DrawItem item() {
    switch (pick(11)) {
      case 0: return DrawItem::Fill{shape(), paint()};
      case 1: return DrawItem::Stroke{shape(), stroke_style(), paint()};
      case 2: {
        DrawItem::Text t;
        t.text = text();
        // May yield an empty string, which differs from no family: it still calls for a font
        // record.
        if (chance(40)) t.family = text();
        t.italic = chance(30);
        t.weight = chance(50) ? kWeightUnset : static_cast<std::uint8_t>(pick(9));
        t.x = number(), t.y = number(), t.size = number();
        t.color = rgba();
        t.horizontal = static_cast<HorizontalAlign>(pick(3));
        t.vertical = static_cast<VerticalAlign>(pick(4));
        return t;
      }
      case 3: {
        DrawItem::Instanced instanced{shape(), {}, std::nullopt, paint()};
        for (unsigned i = 0, n = pick(10); i < n; ++i) instanced.offsets.push_back(point());
        if (chance(50)) instanced.stroke = stroke_style();
        return instanced;
      }
      case 4: {
        // A random 64-bit id and the maximum exercise the rounding of ids to double.
        const std::uint64_t ids[] = {0, 7, rng_(), std::numeric_limits<std::uint64_t>::max()};
        return DrawItem::Image{chance(50) ? std::optional(rect()) : std::nullopt, ids[pick(4)], rect(), number()};
      }
      case 5: return DrawItem::Clip{shape()};
      case 6:
        if (chance(25)) return DrawItem::Shadow{};
        return DrawItem::Shadow{DrawItem::ShadowSpec{color(), number(), number(), number()}};
      case 7: return DrawItem::Blend{static_cast<std::uint8_t>(pick(256))};
      case 8: return DrawItem::Save{};
      case 9: return DrawItem::Restore{};
      default: return DrawItem::Transform{{number(), number(), number(), number(), number(), number()}};
    }
  }

  // Every choice uses up numbers from this engine, so adding, removing or moving a draw changes
  // the lists that existing seeds stand for.
  std::mt19937_64 rng_;
};

// --- comparison ----------------------------------------------------------------------

// Not-a-number matches itself here; every other value must be equal.
bool same(const Record& a, const Record& b) {
  // Negative zero equals zero under ==, so the sign of a zero isn't compared.
  for (std::size_t i = 0; i < kCommandFields; ++i)
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
  return true;
}

std::string shown(const Record& r) { return fmt::format("[{}]", fmt::join(r, ", ")); }

TEST(DrawCommandsModel, RandomListsLowerAsTheOpcodeTableSays) {
  for (const char* theme : {static_cast<const char*>(nullptr), "dark"}) {
    // Has to outlive both the model and the lowering, since both resolve theme colours through the
    // environment it sets up.
    ThemeEnv env(theme);
    orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
      const std::vector<DrawItem> items = Generator(seed).items();
      Model model;
      for (const DrawItem& item : items) model.item(item);
      const DrawCommands lowered = lower_draw_commands(items);
      const std::string where = fmt::format("seed {} theme {}", seed, theme ? theme : "light");
      // These two checks come first because the copy below indexes the flat list by the model's
      // record count. A failed assertion leaves the lambda, not the whole test.
      ASSERT_EQ(lowered.commands.size() % kCommandFields, 0u) << where;
      ASSERT_EQ(lowered.record_count(), model.records.size()) << where;
      for (std::size_t i = 0; i < model.records.size(); ++i) {
        Record actual;
        std::memcpy(actual.data(), lowered.commands.data() + i * kCommandFields, sizeof actual);
        ASSERT_TRUE(same(actual, model.records[i]))
            << where << ", record " << i << "\nexpected " << shown(model.records[i]) << "\nactual   " << shown(actual);
      }
      ASSERT_EQ(lowered.strings, model.texts) << where;
    });
  }
}

}  // namespace
}  // namespace orv_spec::lowering_model
