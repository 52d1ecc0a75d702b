// Random hostile styles drawn over random hostile tiles through the two
// drawings the view makes of them: a raster tile (render_raster_tile) and
// the label pass (the symbol phase inside draw_style_layers). Beside four
// sound layers over a small reference layer, each style carries layers
// whose values a style from the network may hold: widths, radii, sizes,
// spacings and paddings of zero, below zero, tiny, huge or computed to
// infinity or NaN at the zoom or from a feature; dash arrays empty, of
// zeros, of negatives or of thousands of entries; patterns and icons of
// tiny or huge images; texts long, of many words or with markup; inverted
// zoom ranges. Their tiles hold features with coordinates far outside the
// tile, degenerate rings, lines of tens of thousands of points, and layer
// extents from 0 to 2^32 - 1. After every drawing: the work recorded is
// bounded by the input, the sound layers draw exactly what they draw
// alone, the reference square is filled at its pixels and the reference
// label is drawn once at its point.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map/render/raster_tile.hpp"
#include "orv/piece_map/style/style.hpp"
#include "orv/piece_map/symbol/symbol_layout.hpp"
#include "orv/piece_map_canvas/view/symbol_placement.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/label_pass.hpp"
#include "support/proto_writer.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using namespace orv_piece_map::testing;
using orv_piece_map::camera::TileId;
using orv_piece_map::render::SharedTile;
using orv_piece_map::render::SpriteSheet;
using orv_spec::DrawItem;

using Rng = std::mt19937_64;

std::size_t below(Rng& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }
template <class T>
const T& one_of(Rng& rng, const std::vector<T>& from) {
  return from[below(rng, from.size())];
}

// --- Tiles -----------------------------------------------------------------

using Point = std::pair<std::int64_t, std::int64_t>;

struct Feature {
  int type = 1;  // 1 point, 2 line, 3 polygon
  std::vector<std::vector<Point>> parts;
  std::vector<std::uint32_t> tags;
};

std::vector<std::uint32_t> geometry_of(const Feature& f) {
  std::vector<std::uint32_t> out;
  std::int64_t x = 0, y = 0;
  for (const auto& part : f.parts) {
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (i == 0) out.push_back(command(1, 1));
      if (i == 1) out.push_back(command(2, static_cast<std::uint32_t>(part.size() - 1)));
      out.push_back(zigzag32(static_cast<std::int32_t>(part[i].first - x)));
      out.push_back(zigzag32(static_cast<std::int32_t>(part[i].second - y)));
      x = part[i].first, y = part[i].second;
    }
    if (f.type == 3) out.push_back(command(7, 1));
  }
  return out;
}

// The sound layers' features, in 512 units: a square, a road across and a
// dot with its label.
constexpr double kSquare[] = {100, 100, 200, 200};
constexpr double kDot[] = {400, 120};

Bytes reference_layer() {
  LayerSpec spec;
  spec.name = "ref";
  spec.extent = 512;
  spec.keys = {"kind"};
  spec.values = {string_value("square"), string_value("road"), string_value("dot")};
  const auto s = [](double v) { return static_cast<std::int64_t>(v); };
  const std::vector<Feature> features = {
      {3, {{{s(kSquare[0]), s(kSquare[1])}, {s(kSquare[2]), s(kSquare[1])}, {s(kSquare[2]), s(kSquare[3])},
            {s(kSquare[0]), s(kSquare[3])}}}, {0, 0}},
      {2, {{{40, 300}, {470, 310}}}, {0, 1}},
      {1, {{{s(kDot[0]), s(kDot[1])}}}, {0, 2}},
  };
  for (const Feature& f : features) spec.features.push_back(feature_message(std::nullopt, f.tags, f.type, geometry_of(f)));
  return layer_message(spec);
}

const std::vector<std::string> kNames = {
    "",
    "Harbour",
    "<b>Old</b> &amp; <i>New</i> <a href=\"x\">Town</a>",
    std::string(5000, 'w'),
    [] {
      std::string s;
      for (int i = 0; i < 4000; ++i) s += "a ";
      return s;
    }(),
    "\xF0\x9F\x97\xBA \u05E9\u05DC\u05D5\u05DD \xE2\x80\xAE reversed",
    "line\nbreak\ttab",
};

const std::vector<double> kNumbers = {0,   1,    -1,   3.5, 1e308, -1e308, 1e-300, std::nan(""), INFINITY, -INFINITY,
                                      250, 1e15, 0.25};

std::int64_t coordinate(Rng& rng, bool wild) {
  if (!wild) return static_cast<std::int64_t>(below(rng, 700)) - 100;
  static const std::vector<std::int64_t> kFar = {-(std::int64_t{1} << 29), (std::int64_t{1} << 29), -1000000, 1000000, 0,
                                                 65535, -4096};
  return chance(rng, 0.5) ? one_of(rng, kFar) : static_cast<std::int64_t>(below(rng, 1 << 20)) - (1 << 19);
}

// Tags index the keys kind, n and name and the values of random_tile: the
// three kinds, then kNumbers, then kNames.
Feature random_feature(Rng& rng) {
  Feature f;
  f.type = 1 + static_cast<int>(below(rng, 3));
  const bool wild = chance(rng, 0.3);
  const std::size_t parts = 1 + below(rng, 3);
  for (std::size_t p = 0; p < parts; ++p) {
    std::vector<Point> part;
    const std::size_t shape = below(rng, 8);
    std::size_t count = f.type == 1 ? 1 + below(rng, 3) : 2 + below(rng, 6);
    if (shape == 0) count = 1;                                       // a ring or line of one point
    if (shape == 1 && f.type != 1) count = 20000 + below(rng, 20000);  // long
    if (shape == 2) count = 1 + below(rng, 2000);                     // many
    const Point start{coordinate(rng, wild), coordinate(rng, wild)};
    for (std::size_t i = 0; i < count; ++i) {
      if (shape == 3) {
        part.push_back(start);  // every point the same
      } else if (shape == 1 || shape == 2) {
        // A zigzag forward: the worst case for simplification.
        part.push_back({start.first + static_cast<std::int64_t>(i) % 2000, start.second + (i % 2 ? 40 : 0)});
      } else {
        part.push_back({coordinate(rng, wild), coordinate(rng, wild)});
      }
    }
    f.parts.push_back(std::move(part));
  }
  // Each maybe absent.
  if (chance(rng, 0.8)) f.tags.insert(f.tags.end(), {0, static_cast<std::uint32_t>(below(rng, 3))});
  if (chance(rng, 0.8)) f.tags.insert(f.tags.end(), {1, static_cast<std::uint32_t>(3 + below(rng, kNumbers.size()))});
  if (chance(rng, 0.8))
    f.tags.insert(f.tags.end(), {2, static_cast<std::uint32_t>(3 + kNumbers.size() + below(rng, kNames.size()))});
  return f;
}

struct HostileTile {
  // Two decodings of the same bytes: a decoded tile caches its filters by
  // layer index, and the view drops its tiles with every style.
  SharedTile tile, again;
  std::uint64_t points = 0, features = 0;
  std::uint64_t anchors = 0;  // where labels may go: a point each, up to 1024 a line, one an area
};

HostileTile random_tile(Rng& rng, TileId id) {
  static const std::vector<std::uint32_t> kExtents = {0, 1, 16, 512, 4096, 1u << 20, UINT32_MAX};
  LayerSpec spec;
  spec.name = "bad";
  if (chance(rng, 0.8)) spec.extent = one_of(rng, kExtents);
  spec.keys = {"kind", "n", "name"};
  spec.values = {string_value("a"), string_value("b"), string_value("dot")};
  for (double n : kNumbers) spec.values.push_back(double_value(n));
  for (const std::string& name : kNames) spec.values.push_back(string_value(name));
  HostileTile out;
  const std::size_t count = below(rng, 40);
  for (std::size_t i = 0; i < count; ++i) {
    const Feature f = random_feature(rng);
    std::uint64_t points = 0;
    for (const auto& part : f.parts) points += part.size();
    out.points += points;
    // Each point of a point feature is a part of its own.
    out.anchors += f.type == 1 ? points : f.type == 2 ? orv_piece_map::symbol::kMaxAnchorsPerFeature : 1;
    ++out.features;
    spec.features.push_back(feature_message(chance(rng, 0.5) ? std::optional<std::uint64_t>(i) : std::nullopt, f.tags,
                                            f.type, geometry_of(f)));
  }
  out.points += 4 + 2 + 1;
  out.features += 3;
  out.anchors += 1 + orv_piece_map::symbol::kMaxAnchorsPerFeature + 1;
  auto layers = orv_piece_map::mvt::decode_tile(tile_message({reference_layer(), layer_message(spec)}));
  if (!layers) return random_tile(rng, id);  // an extent the decoder refuses
  out.tile = std::make_shared<const orv_piece_map::render::DecodedTile>(id, *layers);
  out.again = std::make_shared<const orv_piece_map::render::DecodedTile>(id, std::move(*layers));
  return out;
}

// --- Styles ----------------------------------------------------------------

// The sound layers' colours, which no hostile layer uses.
constexpr double kFillInk[] = {1, 2, 3}, kLineInk[] = {4, 5, 6}, kCircleInk[] = {7, 8, 9}, kTextInk[] = {10, 11, 12};

std::string ink(const double (&c)[3]) { return fmt::format("\"rgb({}, {}, {})\"", c[0], c[1], c[2]); }

const std::string kSoundFill = fmt::format(
    R"({{"id": "ok-fill", "type": "fill", "source": "s", "source-layer": "ref", "filter": ["==", ["get", "kind"], "square"], "paint": {{"fill-color": {}}}}})",
    ink(kFillInk));
const std::string kSoundLine = fmt::format(
    R"({{"id": "ok-line", "type": "line", "source": "s", "source-layer": "ref", "filter": ["==", ["get", "kind"], "road"], "paint": {{"line-color": {}, "line-width": 2, "line-dasharray": [3, 1]}}}})",
    ink(kLineInk));
const std::string kSoundCircle = fmt::format(
    R"({{"id": "ok-circle", "type": "circle", "source": "s", "source-layer": "ref", "filter": ["==", ["get", "kind"], "dot"], "paint": {{"circle-color": {}, "circle-radius": 5}}}})",
    ink(kCircleInk));
const std::string kSoundLabel = fmt::format(
    R"({{"id": "ok-label", "type": "symbol", "source": "s", "source-layer": "ref", "filter": ["==", ["get", "kind"], "dot"], "layout": {{"text-field": "Ref", "text-size": 14}}, "paint": {{"text-color": {}}}}})",
    ink(kTextInk));

const std::vector<std::string> kNumberValues = {
    "0", "-1", "-1e308", "1e308", "1e-300", "0.5", "3", "40", "100000",
    R"(["/", 1, 0])", R"(["-", 0, ["/", 1, 0]])", R"(["/", 0, 0])", R"(["sqrt", -1])",
    R"(["get", "n"])", R"(["*", ["get", "n"], 1e308])", R"(["^", 10, 400])",
    R"(["interpolate", ["linear"], ["zoom"], 0, 0, 22, 1e308])",
    R"(["interpolate", ["exponential", 1e300], ["zoom"], 0, 1, 22, 1000])",
    R"(["step", ["zoom"], -5, 3, 1e300, 6, 0])"};

std::string dashes(std::size_t n, std::string_view each) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += (i ? ", " : "") + std::string(each);
  return s + "]";
}

// Two lines of it spend exactly all of a drawing's dashes.
const std::string kHugeDashes = dashes(std::size_t{1} << 19, "1");
const std::vector<std::string> kDashValues = {
    "[]", "[0]", "[0, 0, 0]", "[-1, -2]", "[1e308, 1e308]", "[1e-300, 1e-300]", "[1, 0]", "[2, 1]",
    dashes(5000, "1"), dashes(4, "0.0001"), dashes(100000, "0.5"), kHugeDashes, kHugeDashes, kHugeDashes};
const std::vector<std::string> kTexts = {
    R"(["get", "name"])", R"("Label")", R"("")", R"(["to-string", ["get", "n"]])",
    R"(["concat", ["get", "name"], ["get", "name"], ["get", "name"]])"};
const std::vector<std::string> kImages = {R"("pin")", R"("tiny")", R"("vast")", R"("missing")", R"("")"};
const std::vector<std::string> kInks = {R"("red")", R"~("rgba(0, 0, 0, 0.5)")~", R"("transparent")",
                                        R"(["rgba", ["get", "n"], 0, 0, 1])"};
const std::vector<std::string> kPairs = {"[0, 0]", "[1e308, -1e308]", "[3, 4]", "[-1e5, 1e5]"};

struct PropertyTable {
  std::string type;
  std::vector<std::pair<std::string, const std::vector<std::string>*>> paint, layout;
};

const std::vector<std::string> kPlacements = {R"("point")", R"("line")", R"("line-center")"};
const std::vector<std::string> kBools = {"true", "false"};
const std::vector<std::string> kCaps = {R"("round")", R"("square")", R"("butt")"};

const std::vector<PropertyTable> kTables = {
    {"fill",
     {{"fill-color", &kInks}, {"fill-opacity", &kNumberValues}, {"fill-pattern", &kImages},
      {"fill-outline-color", &kInks}},
     {}},
    {"line",
     {{"line-color", &kInks}, {"line-width", &kNumberValues}, {"line-opacity", &kNumberValues},
      {"line-dasharray", &kDashValues}, {"line-gap-width", &kNumberValues}, {"line-offset", &kNumberValues},
      {"line-blur", &kNumberValues}, {"line-miter-limit", &kNumberValues}},
     {{"line-cap", &kCaps}, {"line-join", &kCaps}}},
    {"circle",
     {{"circle-color", &kInks}, {"circle-radius", &kNumberValues}, {"circle-opacity", &kNumberValues},
      {"circle-stroke-width", &kNumberValues}, {"circle-stroke-color", &kInks}, {"circle-blur", &kNumberValues}},
     {}},
    {"symbol",
     {{"text-color", &kInks}, {"text-halo-color", &kInks}, {"text-halo-width", &kNumberValues},
      {"text-opacity", &kNumberValues}, {"icon-opacity", &kNumberValues}},
     {{"text-field", &kTexts}, {"text-size", &kNumberValues}, {"text-max-width", &kNumberValues},
      {"text-line-height", &kNumberValues}, {"text-letter-spacing", &kNumberValues}, {"text-offset", &kPairs},
      {"text-padding", &kNumberValues}, {"symbol-spacing", &kNumberValues}, {"symbol-placement", &kPlacements},
      {"text-max-angle", &kNumberValues}, {"icon-image", &kImages}, {"icon-size", &kNumberValues},
      {"icon-offset", &kPairs}, {"icon-rotate", &kNumberValues}, {"icon-padding", &kNumberValues},
      {"text-allow-overlap", &kBools}, {"icon-allow-overlap", &kBools}, {"text-optional", &kBools},
      {"symbol-sort-key", &kNumberValues}}}};

std::string hostile_layer(Rng& rng, int id) {
  const PropertyTable& table = one_of(rng, kTables);
  const auto members = [&](const auto& properties) {
    std::string out;
    for (const auto& [name, values] : properties)
      if (chance(rng, 0.5)) out += fmt::format("{}\"{}\": {}", out.empty() ? "" : ", ", name, one_of(rng, *values));
    return out;
  };
  std::string zooms;
  if (chance(rng, 0.3)) zooms += fmt::format(", \"minzoom\": {}", below(rng, 25));
  if (chance(rng, 0.3)) zooms += fmt::format(", \"maxzoom\": {}", below(rng, 25));
  return fmt::format(R"({{"id": "bad-{}", "type": "{}", "source": "s", "source-layer": "{}"{}, "paint": {{{}}}, "layout": {{{}}}}})",
                     id, table.type, chance(rng, 0.7) ? "bad" : "ref", zooms, members(table.paint),
                     members(table.layout));
}

std::string style_of(const std::vector<std::string>& layers) {
  std::string joined;
  for (const std::string& l : layers) joined += (joined.empty() ? "" : ",\n") + l;
  return R"({"version": 8, "sources": {"s": {"type": "vector", "tiles": ["https://t.test/{z}/{x}/{y}"]}}, "layers": [)" +
         joined + "]}";
}

std::shared_ptr<const orv_piece_map::style::MapStyle> parsed(const std::string& text) {
  auto json = orv_json::parse(text);
  if (!json) return nullptr;
  auto style = orv_piece_map::style::parse_style(*json);
  return style ? std::make_shared<const orv_piece_map::style::MapStyle>(std::move(*style)) : nullptr;
}

// The sound layers in order, with hostile layers around them; the label is
// topmost, so the hostile labels beneath cannot take its room.
std::vector<std::string> interleaved(Rng& rng, int count) {
  std::vector<std::string> layers = {kSoundFill, kSoundLine, kSoundCircle};
  for (int i = 0; i < count; ++i)
    layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(below(rng, layers.size() + 1)), hostile_layer(rng, i));
  layers.push_back(kSoundLabel);
  return layers;
}

std::shared_ptr<const SpriteSheet> sprite() {
  auto sheet = std::make_shared<SpriteSheet>();
  sheet->index.insert("pin", {0, 0, 20, 20, 1});
  sheet->index.insert("tiny", {0, 0, 0.001, 0.001, 1});
  sheet->index.insert("vast", {0, 0, 1e6, 1e6, 0.0001});
  sheet->image.emplace(7, orv_core::ImageInfo{64, 64}, std::weak_ptr<orv_core::image::ImageState>{});
  return sheet;
}

// --- Drawings --------------------------------------------------------------

struct Drawing {
  std::vector<DrawItem> items;
  double side = 0;
};

Drawing raster(const std::shared_ptr<const orv_piece_map::style::MapStyle>& style, const SharedTile& tile, double zoom,
               const std::shared_ptr<const SpriteSheet>& sheet) {
  auto drawing = orv_piece_map::render::render_raster_tile(style, tile->id(), zoom, {{"s", tile}}, sheet);
  return {std::move(drawing.items), drawing.width};
}

// The label pass over the same square the raster tile covers.
Drawing labels(const std::shared_ptr<const orv_piece_map::style::MapStyle>& style, const SharedTile& tile, double zoom,
               const std::shared_ptr<const SpriteSheet>& sheet) {
  auto pass = testing::label_pass(style, "s", tile, zoom, sheet);
  return {std::move(pass.items), pass.side};
}

bool inked(const orv_spec::Paint& paint, const double (&c)[3]) {
  const orv_spec::ColorRef* solid = paint.solid();
  if (!solid || !solid->is_literal()) return false;
  const auto& rgba = std::get<orv_spec::Rgba>(solid->value());
  return rgba.r == c[0] / 255 && rgba.g == c[1] / 255 && rgba.b == c[2] / 255;
}

// What the sound layers drew: their items as text, each text with the
// transform it is drawn under.
std::vector<std::string> sound_items(const std::vector<DrawItem>& items) {
  std::vector<std::string> out;
  const orv_geometry::Transform* transform = nullptr;
  for (const DrawItem& item : items) {
    if (const auto* t = std::get_if<DrawItem::Transform>(&item.value)) transform = &t->matrix;
    const orv_spec::Paint* paint = nullptr;
    if (const auto* f = std::get_if<DrawItem::Fill>(&item.value)) paint = &f->paint;
    if (const auto* s = std::get_if<DrawItem::Stroke>(&item.value)) paint = &s->paint;
    if (const auto* i = std::get_if<DrawItem::Instanced>(&item.value)) paint = &i->paint;
    if (const auto* t = std::get_if<DrawItem::Text>(&item.value)) {
      const orv_spec::Rgba c = t->color;
      if (c.r == kTextInk[0] / 255 && c.g == kTextInk[1] / 255 && c.b == kTextInk[2] / 255)
        out.push_back(orv_piece_map::render::item_text(item) +
                      (transform ? fmt::format(" under {} {}", transform->e, transform->f) : ""));
    }
    if (paint && (inked(*paint, kFillInk) || inked(*paint, kLineInk) || inked(*paint, kCircleInk)))
      out.push_back(orv_piece_map::render::item_text(item));
  }
  return out;
}

// The bytes a drawing keeps: its items with their path elements,
// instances, dashes and texts.
std::uint64_t bytes_of(const std::vector<DrawItem>& items) {
  const auto shape_bytes = [](const orv_spec::Shape& shape) -> std::uint64_t {
    if (const auto* path = std::get_if<orv_spec::Shape::Path>(&shape.value))
      return path->elements.size() * sizeof(orv_spec::PathElement);
    if (const auto* polygon = std::get_if<orv_spec::Shape::Polygon>(&shape.value))
      return polygon->points.size() * sizeof(orv_spec::Point);
    return 0;
  };
  const auto dash_bytes = [](const orv_spec::StrokeStyle& style) { return style.dashes.size() * sizeof(double); };
  std::uint64_t bytes = 0;
  for (const DrawItem& item : items) {
    bytes += sizeof(DrawItem);
    if (const auto* f = std::get_if<DrawItem::Fill>(&item.value)) bytes += shape_bytes(f->shape);
    if (const auto* c = std::get_if<DrawItem::Clip>(&item.value)) bytes += shape_bytes(c->shape);
    if (const auto* s = std::get_if<DrawItem::Stroke>(&item.value)) bytes += shape_bytes(s->shape) + dash_bytes(s->style);
    if (const auto* i = std::get_if<DrawItem::Instanced>(&item.value))
      bytes += shape_bytes(i->shape) + i->offsets.size() * sizeof(orv_spec::Point) +
               (i->stroke ? dash_bytes(*i->stroke) : 0);
    if (const auto* t = std::get_if<DrawItem::Text>(&item.value)) bytes += t->text.size();
  }
  return bytes;
}

// What a drawing over the tile may keep, in items and in bytes. A tile
// layer draws each feature as a few items (a pattern as up to 256 cells)
// whose paths hold its points a few times over, and the drawing's dashes
// are capped. A symbol layer keeps the lines its text budget allows, each
// drawn with four halo copies, and each label at an anchor has a few items
// for its transform and icon.
struct Bound {
  std::uint64_t items = 0, bytes = 0;
};

Bound drawing_bound(const std::vector<std::string>& layers, const HostileTile& tile, bool label_pass) {
  constexpr std::uint64_t item = sizeof(DrawItem);
  const auto symbols = static_cast<std::uint64_t>(
      std::ranges::count_if(layers, [](const std::string& l) { return l.contains(R"("type": "symbol")"); }));
  if (!label_pass) {
    const std::uint64_t n = layers.size() - symbols, items = n * (tile.features * 260 + 64);
    return {items, items * item + n * 3 * tile.points * sizeof(orv_spec::PathElement) +
                       orv_piece_map::render::kMaxDashesPerDrawing * sizeof(double)};
  }
  using orv_piece_map::symbol::kLabelLineBytes;
  using orv_piece_map::symbol::kMaxLabelTextBytesPerTile;
  const std::uint64_t items = symbols * (5 * kMaxLabelTextBytesPerTile / kLabelLineBytes + 7 * tile.anchors + 64);
  return {items, items * item + symbols * 5 * kMaxLabelTextBytesPerTile};
}

// The first item holding a number that is no number, as text: whatever a
// style computes, the painter is never handed a NaN.
std::optional<std::string> first_nan(const std::vector<DrawItem>& items) {
  for (const DrawItem& item : items) {
    if (const auto* t = std::get_if<DrawItem::Transform>(&item.value)) {
      const orv_geometry::Transform& m = t->matrix;
      if (std::ranges::any_of(std::array{m.a, m.b, m.c, m.d, m.e, m.f}, [](double v) { return std::isnan(v); }))
        return fmt::format("transform {} {} {} {} {} {}", m.a, m.b, m.c, m.d, m.e, m.f);
      continue;
    }
    DrawItem numbers = item;  // a label's own text may spell "nan"
    if (auto* text = std::get_if<DrawItem::Text>(&numbers.value)) text->text.clear();
    if (std::string line = orv_piece_map::render::item_text(numbers); line.find("nan") != std::string::npos)
      return line;
  }
  return std::nullopt;
}

// A fill of the reference square's corners, to a millionth of a pixel:
// the tile's origin is computed from the tile's centre.
bool fills_square(const DrawItem& item, double k) {
  const auto* fill = std::get_if<DrawItem::Fill>(&item.value);
  const auto* path = fill ? std::get_if<orv_spec::Shape::Path>(&fill->shape.value) : nullptr;
  if (!path || !inked(fill->paint, kFillInk) || path->elements.size() != 5) return false;
  const double corners[5][2] = {{kSquare[0], kSquare[1]}, {kSquare[2], kSquare[1]}, {kSquare[2], kSquare[3]},
                                {kSquare[0], kSquare[3]}, {kSquare[0], kSquare[1]}};
  for (std::size_t i = 0; i < 5; ++i) {
    const orv_spec::Point p = path->elements[i].points[0];
    if (!(std::abs(p.x - corners[i][0] * k) < 1e-6 && std::abs(p.y - corners[i][1] * k) < 1e-6)) return false;
  }
  return true;
}

// The reference texts drawn under a transform to the dot.
int labels_at_dot(const std::vector<DrawItem>& items, double k) {
  int count = 0;
  orv_geometry::Transform transform;
  for (const DrawItem& item : items) {
    if (const auto* t = std::get_if<DrawItem::Transform>(&item.value)) transform = t->matrix;
    const auto* text = std::get_if<DrawItem::Text>(&item.value);
    if (text && text->text == "Ref" && text->color.r == kTextInk[0] / 255 &&
        std::abs(transform.e - kDot[0] * k) < 1e-6 && std::abs(transform.f - kDot[1] * k) < 1e-6)
      ++count;
  }
  return count;
}

TEST(HostileStyleModel, HostileLayersAndTilesLeaveTheSoundLayersAsTheyDrawAlone) {
  const auto sheet = sprite();
  const auto alone = parsed(style_of({kSoundFill, kSoundLine, kSoundCircle, kSoundLabel}));
  ASSERT_NE(alone, nullptr);
  int drawn = 0, refused = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 200, [&](std::uint64_t seed) {
    Rng rng(seed);
    const auto z = static_cast<std::uint8_t>(below(rng, 15));
    const TileId id{z, static_cast<std::uint32_t>(below(rng, std::size_t{1} << z)),
                    static_cast<std::uint32_t>(below(rng, std::size_t{1} << z))};
    const double zoom = z + one_of(rng, std::vector<double>{0, 0, 0.5, 1, 2.75});
    const HostileTile tile = random_tile(rng, id);
    const auto layers = interleaved(rng, 1 + static_cast<int>(below(rng, 6)));
    const auto style = parsed(style_of(layers));
    if (!style) {
      ++refused;
      return;
    }
    ++drawn;
    for (const bool label_pass : {false, true}) {
      SCOPED_TRACE(label_pass ? "label pass" : "raster tile");
      const auto draw = label_pass ? labels : raster;
      const Drawing got = draw(style, tile.tile, zoom, sheet);
      const Drawing want = draw(alone, tile.again, zoom, sheet);
      const Bound bound = drawing_bound(layers, tile, label_pass);
      EXPECT_LE(got.items.size(), bound.items) << style_of(layers);
      EXPECT_LE(bytes_of(got.items), bound.bytes) << style_of(layers);
      const auto sound = sound_items(got.items);
      EXPECT_EQ(sound, sound_items(want.items)) << style_of(layers);
      EXPECT_EQ(first_nan(got.items), std::nullopt) << style_of(layers);
      const double k = got.side / 512;
      if (!label_pass) {
        // The square is filled at its pixels.
        EXPECT_TRUE(std::ranges::any_of(got.items, [&](const DrawItem& item) { return fills_square(item, k); }))
            << "the square is not filled";
      } else {
        // The label is drawn once, at its dot.
        EXPECT_EQ(labels_at_dot(got.items, k), 1);
      }
    }
  });
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(drawn, 3 * refused) << "most hostile styles are valid and must be drawn";
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
