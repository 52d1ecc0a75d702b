// Random sequences of style changes (layers added, removed and moved,
// paint properties, filters, visibility, zoom ranges, zoom changes) drawn
// over one tile after every turn and compared with a plain model of which
// features each layer draws and with which radius and colour. A change that
// makes the style invalid must be refused with the layer's error.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/render/item_text.hpp"
#include "orv/piece_map/render/layer_drawing.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/symbol/symbol_layout.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/draw_fixtures.hpp"

namespace style_model {
namespace {

using namespace orv_piece_map;
using namespace orv_piece_map::testing;

// A feature's properties as the model sees them.
struct Feature {
  int x = 0, y = 0;
  std::optional<std::string> kind;
  std::optional<double> rank;              // a number
  std::optional<std::string> rank_text;    // or a text
  std::optional<std::string> name_de;      // "name:de"
};

bool has_rank(const Feature& f) { return f.rank || f.rank_text; }

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
};

// One choice of a property or filter: its JSON (empty: left out) and what
// it gives for a feature at a zoom.
template <class T>
struct Choice {
  std::string json;
  std::function<T(const Feature&, double)> value;
};

const std::vector<Choice<bool>> kFilters = {
    {"", [](const Feature&, double) { return true; }},
    {"null", [](const Feature&, double) { return true; }},
    {"false", [](const Feature&, double) { return false; }},
    {R"(["==", ["get", "kind"], "a"])", [](const Feature& f, double) { return f.kind == "a"; }},
    {R"(["==", "kind", "b"])", [](const Feature& f, double) { return f.kind == "b"; }},
    {R"(["!=", "kind", "a"])", [](const Feature& f, double) { return f.kind != "a"; }},
    {R"(["in", "kind", "c", "a"])", [](const Feature& f, double) { return f.kind == "a" || f.kind == "c"; }},
    {R"(["!in", "kind", "a"])", [](const Feature& f, double) { return f.kind != "a"; }},
    {R"(["has", "rank"])", [](const Feature& f, double) { return has_rank(f); }},
    {R"(["!has", "rank"])", [](const Feature& f, double) { return !has_rank(f); }},
    {R"([">", ["get", "rank"], 2])", [](const Feature& f, double) { return f.rank && *f.rank > 2; }},
    {R"([">=", "rank", 2])", [](const Feature& f, double) { return f.rank && *f.rank >= 2; }},
    {R"(["<", ["zoom"], 5])", [](const Feature&, double z) { return z < 5; }},
    {R"(["all", ["==", "kind", "a"], [">", "rank", 1]])",
     [](const Feature& f, double) { return f.kind == "a" && f.rank && *f.rank > 1; }},
    {R"(["any", ["==", "kind", "b"], ["<", "rank", 2]])",
     [](const Feature& f, double) { return f.kind == "b" || (f.rank && *f.rank < 2); }},
    {R"(["match", ["get", "kind"], ["a", "b"], true, false])",
     [](const Feature& f, double) { return f.kind == "a" || f.kind == "b"; }},
    {R"(["==", ["get", "rank"], 3])", [](const Feature& f, double) { return f.rank == 3.0; }},
    {R"(["in", "rank", 3, 1])", [](const Feature& f, double) { return f.rank == 1.0 || f.rank == 3.0; }},
    {R"(["none", ["==", "kind", "a"], ["has", "rank"]])",
     [](const Feature& f, double) { return f.kind != "a" && !has_rank(f); }},
};

double ramp(double z, double z0, double v0, double z1, double v1) {
  if (z <= z0) return v0;
  if (z >= z1) return v1;
  return v0 + (z - z0) / (z1 - z0) * (v1 - v0);
}

const std::vector<Choice<double>> kRadii = {
    {"", [](const Feature&, double) { return 5.0; }},
    {"0", [](const Feature&, double) { return 0.0; }},
    {"3", [](const Feature&, double) { return 3.0; }},
    {"-2", [](const Feature&, double) { return -2.0; }},
    {R"(["get", "rank"])", [](const Feature& f, double) { return f.rank ? *f.rank : 5.0; }},
    {R"(["*", ["get", "rank"], 2])", [](const Feature& f, double) { return f.rank ? *f.rank * 2 : 5.0; }},
    {R"(["coalesce", ["get", "rank"], 1])",
     [](const Feature& f, double) { return f.rank ? *f.rank : f.rank_text ? 5.0 : 1.0; }},
    {R"(["interpolate", ["linear"], ["zoom"], 0, 1, 10, 11])",
     [](const Feature&, double z) { return ramp(z, 0, 1, 10, 11); }},
    {R"(["step", ["zoom"], 2, 6, 4])", [](const Feature&, double z) { return z < 6 ? 2.0 : 4.0; }},
    {R"({"stops": [[0, 2], [10, 12]]})", [](const Feature&, double z) { return ramp(z, 0, 2, 10, 12); }},
    {R"({"property": "rank", "stops": [[0, 1], [4, 9]]})",
     [](const Feature& f, double) { return f.rank ? 1 + 2 * *f.rank : 5.0; }},
    {R"({"property": "rank", "stops": [[0, 1], [4.0, 9]], "default": 7})",
     [](const Feature& f, double) { return f.rank ? 1 + 2 * *f.rank : 7.0; }},
    {R"({"property": "kind", "type": "categorical", "stops": [["a", 2], ["b", 8]]})",
     [](const Feature& f, double) { return f.kind == "a" ? 2.0 : f.kind == "b" ? 8.0 : 5.0; }},
    {R"({"property": "rank", "type": "interval", "stops": [[0, 1], [2, 6]]})",
     [](const Feature& f, double) { return !f.rank ? 5.0 : *f.rank < 2 ? 1.0 : 6.0; }},
    {R"({"property": "rank", "type": "categorical", "stops": [[1, 2], [3.0, 8]], "default": 4})",
     [](const Feature& f, double) { return f.rank == 1.0 ? 2.0 : f.rank == 3.0 ? 8.0 : 4.0; }},
    {R"({"property": "rank", "stops": [[{"zoom": 0, "value": 0}, 1], [{"zoom": 0, "value": 4}, 5],
                                        [{"zoom": 10, "value": 0}, 3], [{"zoom": 10.0, "value": 4}, 11]]})",
     [](const Feature& f, double z) {
       if (!f.rank) return 5.0;
       return ramp(z, 0, 1 + *f.rank, 10, 3 + 2 * *f.rank);
     }},
    {R"(["interpolate", ["linear"], ["zoom"], 2, ["get", "rank"], 8, 9])",
     [](const Feature& f, double z) {
       if (z >= 8) return 9.0;
       if (!f.rank) return 5.0;  // the low output fails its assertion
       return ramp(z, 2, *f.rank, 8, 9);
     }},
};

const std::vector<Choice<Color>> kColors = {
    {"", [](const Feature&, double) { return Color{0, 0, 0, 1}; }},
    {R"("red")", [](const Feature&, double) { return Color{1, 0, 0, 1}; }},
    {R"j("rgba(0, 0, 255, 0.5)")j", [](const Feature&, double) { return Color{0, 0, 1, 0.5}; }},
    {R"("transparent")", [](const Feature&, double) { return Color{0, 0, 0, 0}; }},
    {R"(["match", ["get", "kind"], "a", "lime", "b", "blue", "white"])",
     [](const Feature& f, double) {
       return f.kind == "a" ? Color{0, 1, 0, 1} : f.kind == "b" ? Color{0, 0, 1, 1} : Color{1, 1, 1, 1};
     }},
    {R"(["get", "colour"])", [](const Feature&, double) { return Color{0, 0, 0, 1}; }},
    {R"j(["case", ["has", "rank"], "red", "rgba(0, 0, 0, 0)"])j",
     [](const Feature& f, double) { return has_rank(f) ? Color{1, 0, 0, 1} : Color{0, 0, 0, 0}; }},
    {R"(["step", ["zoom"], "red", 5, "blue"])",
     [](const Feature&, double z) { return z < 5 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}; }},
};

const std::vector<Choice<double>> kOpacities = {
    {"", [](const Feature&, double) { return 1.0; }},
    {"0.5", [](const Feature&, double) { return 0.5; }},
    {"2", [](const Feature&, double) { return 2.0; }},
    {"-1", [](const Feature&, double) { return -1.0; }},
    {R"(["get", "rank"])", [](const Feature& f, double) { return f.rank ? *f.rank : 1.0; }},
    {R"(["/", ["get", "rank"], 4])", [](const Feature& f, double) { return f.rank ? *f.rank / 4 : 1.0; }},
};

std::string rank_text(const Feature& f) {
  return f.rank ? fmt::format("{}", *f.rank) : f.rank_text.value_or("");
}

// Label texts before trimming; the flag says whether the label language
// rewrite (to "de") ran over the document.
struct TextChoice {
  std::string json;
  std::function<std::string(const Feature&, double, bool)> value;
};

std::string localized(const Feature& f, bool de, std::string base) {
  return de && f.name_de ? *f.name_de : base;
}

const std::vector<TextChoice> kTexts = {
    {"", [](const Feature&, double, bool) { return std::string(); }},
    {R"("{kind}")", [](const Feature& f, double, bool de) { return de ? localized(f, de, f.kind.value_or("")) : "{kind}"; }},
    {R"("{kind} {rank}")",
     [](const Feature& f, double, bool de) {
       return de ? localized(f, de, f.kind.value_or("") + " " + rank_text(f)) : "{kind} {rank}";
     }},
    {R"(["get", "kind"])", [](const Feature& f, double, bool de) { return localized(f, de, f.kind.value_or("")); }},
    {R"(["to-string", ["get", "rank"]])", [](const Feature& f, double, bool de) { return localized(f, de, rank_text(f)); }},
    {R"(["get", "rank"])", [](const Feature& f, double, bool de) { return localized(f, de, rank_text(f)); }},
    {R"(["concat", ["get", "kind"], "-", ["get", "rank"]])",
     [](const Feature& f, double, bool de) { return localized(f, de, f.kind.value_or("") + "-" + rank_text(f)); }},
    {R"("Main street")", [](const Feature&, double, bool) { return std::string("Main street"); }},
    {R"(["step", ["zoom"], "small", 10, ["get", "kind"]])",
     [](const Feature& f, double z, bool de) { return localized(f, de, z < 10 ? "small" : f.kind.value_or("")); }},
};

// Values that make the style invalid, with the property they sit in.
const std::vector<std::pair<std::string, std::string>> kBadValues = {
    {"circle-radius", R"("wide")"},
    {"circle-radius", R"(["get"])"},
    {"circle-color", R"("not a colour")"},
    {"circle-color", R"(["rgb", 1, 2])"},
    {"circle-opacity", R"(["+", ["zoom"], 1])"},
    {"filter", R"(["==", ["get", "kind"]])"},
    {"filter", R"(["within", 1])"},
    {"filter", R"(["match", ["get", "kind"], 1.5, true, false])"},
};

struct Layer {
  std::string id;
  bool background = false;
  bool symbol = false;
  std::size_t text = 0, transform = 0;  // transform: none, "uppercase", "lowercase"
  bool other_source_layer = false;
  std::size_t filter = 0, radius = 0, color = 0, opacity = 0;
  std::optional<std::string> visibility;  // "none", "visible"
  std::optional<double> minzoom, maxzoom;
};

std::string layer_json(const Layer& l, const std::optional<std::pair<std::string, std::string>>& bad = {}) {
  std::string paint;
  auto add = [&](const std::string& key, const std::string& value) {
    if (value.empty()) return;
    if (!paint.empty()) paint += ", ";
    paint += "\"" + key + "\": " + value;
  };
  std::string out = "{\"id\": \"" + l.id + "\", ";
  std::string layout;
  auto add_layout = [&](const std::string& key, const std::string& value) {
    if (value.empty()) return;
    if (!layout.empty()) layout += ", ";
    layout += "\"" + key + "\": " + value;
  };
  if (l.symbol) {
    out += "\"type\": \"symbol\", \"source\": \"s\", \"source-layer\": \"";
    out += l.other_source_layer ? "other\"" : "shapes\"";
    add_layout("text-field", kTexts[l.text].json);
    add_layout("text-transform", l.transform == 1 ? "\"uppercase\"" : l.transform == 2 ? "\"lowercase\"" : "");
    const std::string filter = bad && bad->first == "filter" ? bad->second : kFilters[l.filter].json;
    if (!filter.empty()) out += ", \"filter\": " + filter;
  } else if (l.background) {
    out += "\"type\": \"background\"";
    add("background-color", kColors[l.color].json);
    add("background-opacity", kOpacities[l.opacity].json);
  } else {
    out += "\"type\": \"circle\", \"source\": \"s\", \"source-layer\": \"";
    out += l.other_source_layer ? "other\"" : "shapes\"";
    add("circle-radius", kRadii[l.radius].json);
    add("circle-color", kColors[l.color].json);
    add("circle-opacity", kOpacities[l.opacity].json);
    const std::string filter = bad && bad->first == "filter" ? bad->second : kFilters[l.filter].json;
    if (!filter.empty()) out += ", \"filter\": " + filter;
  }
  if (bad && bad->first != "filter") add(!l.symbol ? bad->first : bad->first == "circle-radius" ? "text-size" : "text-" + bad->first.substr(7), bad->second);
  if (!paint.empty()) out += ", \"paint\": {" + paint + "}";
  if (l.visibility) add_layout("visibility", "\"" + *l.visibility + "\"");
  if (!layout.empty()) out += ", \"layout\": {" + layout + "}";
  if (l.minzoom) out += fmt::format(", \"minzoom\": {}", *l.minzoom);
  if (l.maxzoom) out += fmt::format(", \"maxzoom\": {}", *l.maxzoom);
  return out + "}";
}

std::string style_json(const std::vector<Layer>& layers, std::size_t bad_layer = SIZE_MAX,
                       const std::optional<std::pair<std::string, std::string>>& bad = {}) {
  std::string joined;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i) joined += ",\n";
    joined += layer_json(layers[i], i == bad_layer ? bad : std::nullopt);
  }
  return fixture_style(joined);
}

// What the model expects on screen: one line per fill, in drawing order.
std::vector<std::string> expected_fills(const std::vector<Layer>& layers, const std::vector<Feature>& features,
                                        double zoom, double tile_zoom, render::Stats& stats) {
  std::vector<std::string> out;
  auto paint = [](const Color& c, double opacity) {
    const double o = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
    return Color{c.r, c.g, c.b, c.a * o};
  };
  const Feature none;
  for (const Layer& l : layers) {
    if (l.visibility == "none") continue;
    if (!(l.minzoom.value_or(0) <= zoom && zoom < l.maxzoom.value_or(24))) continue;
    if (l.background) {
      const Color c = paint(kColors[l.color].value(none, zoom), kOpacities[l.opacity].value(none, zoom));
      out.push_back(fmt::format("fill rect 0 0 512 512 paint {} {} {} {}", c.r, c.g, c.b, c.a));
      ++stats.layers;
      continue;
    }
    if (l.other_source_layer || l.symbol) continue;
    std::uint64_t drawn = 0;
    for (const Feature& f : features) {
      if (!kFilters[l.filter].value(f, tile_zoom)) continue;
      const double r = std::max(kRadii[l.radius].value(f, zoom), 0.0);
      if (!(r > 0)) continue;
      ++drawn;
      const Color c = paint(kColors[l.color].value(f, zoom), kOpacities[l.opacity].value(f, zoom));
      if (c.a > 0)
        out.push_back(fmt::format("fill_at ellipse {} {} {} {} at {},{} paint {} {} {} {}", -r, -r, 2 * r, 2 * r,
                                  static_cast<double>(f.x), static_cast<double>(f.y), c.r, c.g, c.b, c.a));
    }
    stats.features += drawn;
    stats.layers += drawn > 0 ? 1 : 0;
  }
  return out;
}

std::string transformed(std::string text, std::size_t transform) {
  const auto ws = [](char c) { return c == ' '; };
  while (!text.empty() && ws(text.front())) text.erase(text.begin());
  while (!text.empty() && ws(text.back())) text.pop_back();
  for (char& c : text)
    if (transform) c = static_cast<char>(transform == 1 ? std::toupper(c) : std::tolower(c));
  return text;
}

// The labels each symbol layer lays out: "layer x,y text".
std::vector<std::string> expected_labels(const std::vector<Layer>& layers, const std::vector<Feature>& features,
                                         double zoom, double tile_zoom, bool de) {
  std::vector<std::string> out;
  for (const Layer& l : layers) {
    if (!l.symbol || l.other_source_layer || l.visibility == "none") continue;
    if (!(l.minzoom.value_or(0) <= zoom && zoom < l.maxzoom.value_or(24))) continue;
    for (const Feature& f : features) {
      if (!kFilters[l.filter].value(f, tile_zoom)) continue;
      const std::string text = transformed(kTexts[l.text].value(f, zoom, de), l.transform);
      if (!text.empty()) out.push_back(fmt::format("{} {},{} {}", l.id, f.x, f.y, text));
    }
  }
  return out;
}

std::vector<std::string> laid_out_labels(const style::MapStyle& style, const render::SharedTile& tile, double zoom) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < style.layers.size(); ++i) {
    const style::StyleLayer& layer = style.layers[i];
    if (layer.kind.kind() != style::LayerType::Kind::Symbol ||
        !render::layer_passes(layer, render::LayerPass::Labels, zoom))
      continue;
    const auto& layers = tile->layers();
    const auto tile_layer = std::ranges::find_if(layers, [&](const auto& t) { return t.name == *layer.source_layer; });
    if (tile_layer == layers.end()) continue;
    const render::TextMeasurer measurer = render::estimate_metrics;
    const auto symbols =
        symbol::symbol_instances({*tile, i, layer, *tile_layer, 1.0, zoom, measurer, nullptr, nullptr});
    for (const symbol::SymbolInstance& s : *symbols) {
      std::string text;
      if (s.text)
        for (const std::string& line : s.text->lines) text += (text.empty() ? "" : " ") + line;
      out.push_back(fmt::format("{} {},{} {}", layer.id, s.anchor[0], s.anchor[1], text));
    }
  }
  return out;
}

// The features as a one-layer tile "shapes" of extent 512.
render::SharedTile tile_of(const std::vector<Feature>& features, int z) {
  LayerSpec layer;
  layer.name = "shapes";
  layer.extent = 512;
  layer.keys = {"kind", "rank", "name:de"};
  for (const Feature& f : features) {
    std::vector<std::uint32_t> tags;
    if (f.kind) {
      tags.push_back(0);
      tags.push_back(static_cast<std::uint32_t>(layer.values.size()));
      layer.values.push_back(string_value(*f.kind));
    }
    if (has_rank(f)) {
      tags.push_back(1);
      tags.push_back(static_cast<std::uint32_t>(layer.values.size()));
      layer.values.push_back(f.rank ? double_value(*f.rank) : string_value(*f.rank_text));
    }
    if (f.name_de) {
      tags.push_back(2);
      tags.push_back(static_cast<std::uint32_t>(layer.values.size()));
      layer.values.push_back(string_value(*f.name_de));
    }
    const std::vector<std::uint32_t> geometry{command(1, 1), zigzag32(f.x), zigzag32(f.y)};
    layer.features.push_back(feature_message(std::nullopt, tags, 1, geometry));
  }
  return std::make_shared<const render::DecodedTile>(
      camera::TileId{static_cast<std::uint8_t>(z), 0, 0},
      mvt::decode_tile(tile_message({layer_message(layer)})).value());
}

std::vector<std::string> drawn_fills(const std::shared_ptr<const style::MapStyle>& style, const render::SharedTile& tile,
                                     double zoom, render::Stats& stats) {
  render::LayerDrawContext context;
  context.style = style;
  context.camera = camera::Camera{0, 0, 512, 512, zoom, 0};
  context.tiles = {{"s", {{0, 0, 512, 512}}, tile, 0, 0, 512}};
  context.measurer = render::estimate_metrics;
  context.pass = render::LayerPass::All;
  orv_spec::DrawList list;
  stats = render::draw_style_layers(list, context);
  std::vector<std::string> out;
  std::istringstream lines(render::items_text(list.items()));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("fill")) out.push_back(line);
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

TEST(StyleModelTest, RandomStyleChangesDrawWhatThePlainModelDraws) {
  int turns = 0, refused = 0;
  const std::uint64_t runs = orv::testing::for_each_model_seed(1, 300, [&](std::uint64_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    // Background paint may not read features.
    auto paint_choice = [&](Layer& l) {
      static const std::size_t kZoomOnlyColors[] = {0, 1, 2, 3, 7};
      l.color = l.background ? kZoomOnlyColors[pick(5)] : pick(kColors.size());
      l.opacity = pick(l.background ? 4 : kOpacities.size());
    };
    std::vector<Feature> features;
    for (int i = 0; i < 10; ++i) {
      Feature f;
      f.x = 20 + 45 * i;
      f.y = 40 + 37 * static_cast<int>(pick(10));
      static const char* kinds[] = {"a", "b", "c"};
      if (pick(4)) f.kind = kinds[pick(3)];
      const std::size_t rank = pick(7);
      if (rank < 5) f.rank = static_cast<double>(rank);
      if (rank == 5) f.rank_text = "3";
      static const char* names[] = {"Haus", " Weg ", "Platz"};
      if (pick(3) == 0) f.name_de = names[pick(3)];
      features.push_back(f);
    }
    std::vector<Layer> layers;
    const bool de = pick(2) == 0;  // the label language, for the whole run
    auto style = parsed_fixture_style("");
    std::map<int, render::SharedTile> tiles;  // by tile zoom; dropped with every new style, as the view does
    double zoom = 5;
    int next_id = 0;
    static const double kZooms[] = {0, 2.5, 3, 4.999, 5, 7.2, 8, 11.99, 12, 15, 23.5};
    static const std::optional<double> kRange[] = {std::nullopt, 0, 3, 5, 8, 12, 24};
    for (int turn = 0; turn < 25; ++turn) {
      std::vector<Layer> next = layers;
      std::optional<std::pair<std::string, std::string>> bad;
      std::size_t bad_layer = SIZE_MAX;
      std::string action;
      const std::size_t what = next.empty() ? 0 : pick(10);
      if (what == 0 || (what == 1 && next.size() < 3)) {
        Layer l;
        l.id = "l" + std::to_string(next_id++);
        l.background = pick(6) == 0;
        l.symbol = !l.background && pick(4) == 0;
        l.text = pick(kTexts.size());
        l.transform = pick(3);
        l.other_source_layer = pick(10) == 0;
        l.filter = pick(kFilters.size());
        l.radius = pick(kRadii.size());
        paint_choice(l);
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size() + 1)), l);
        action = "add " + l.id;
      } else {
        const std::size_t i = pick(next.size());
        Layer& l = next[i];
        action = "change " + l.id;
        switch (what) {
          case 1: next.erase(next.begin() + static_cast<std::ptrdiff_t>(i)); action = "remove"; break;
          case 2: l.filter = pick(kFilters.size()); break;
          case 3: l.radius = pick(kRadii.size()), l.text = pick(kTexts.size()), l.transform = pick(3); break;
          case 4: paint_choice(l); break;
          case 5: l.visibility = pick(3) == 0 ? std::nullopt : std::optional<std::string>(pick(2) ? "none" : "visible"); break;
          case 6: l.minzoom = kRange[pick(7)], l.maxzoom = kRange[pick(7)]; break;
          case 7: {
            Layer moved = l;
            next.erase(next.begin() + static_cast<std::ptrdiff_t>(i));
            next.insert(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size() + 1)), moved);
            action = "move";
            break;
          }
          case 8:
            if (!l.background) {
              bad = kBadValues[pick(kBadValues.size())];
              bad_layer = i;
              action = "bad " + bad->first + " " + bad->second;
            }
            break;
          default: zoom = kZooms[pick(std::size(kZooms))]; action = "zoom"; break;
        }
      }
      const std::string text = style_json(next, bad_layer, bad);
      orv_json::Value document = orv_json::parse(text).value();
      if (de) style::localize_text_fields(document, "de");
      auto parsed = style::parse_style(document);
      if (bad) {
        ++refused;
        ASSERT_FALSE(parsed) << "seed " << seed << " turn " << turn << ": " << text;
        EXPECT_TRUE(parsed.error().to_string().starts_with("invalid: layer " + next[bad_layer].id + ": ") ||
                    parsed.error().to_string().starts_with("unsupported: "))
            << parsed.error().to_string();
        // The style in use stays as it was.
      } else {
        ASSERT_TRUE(parsed) << "seed " << seed << " turn " << turn << ": " << parsed.error().to_string() << "\n"
                            << text;
        if (action != "zoom") {
          style = std::make_shared<const style::MapStyle>(std::move(*parsed));
          tiles.clear();
        }
        layers = next;
      }
      const int tile_zoom = static_cast<int>(std::floor(zoom + 0.001));
      auto& tile = tiles[tile_zoom];
      if (!tile) tile = tile_of(features, tile_zoom);
      render::Stats got_stats, want_stats;
      const auto got = drawn_fills(style, tile, zoom, got_stats);
      const auto want = expected_fills(layers, features, zoom, tile_zoom, want_stats);
      ++turns;
      ASSERT_EQ(joined(got), joined(want)) << "seed " << seed << " turn " << turn << " (" << action << ") zoom "
                                           << zoom << "\n" << style_json(layers);
      ASSERT_EQ(got_stats.features, want_stats.features) << "seed " << seed << " turn " << turn;
      ASSERT_EQ(joined(laid_out_labels(*style, tile, zoom)), joined(expected_labels(layers, features, zoom, tile_zoom, de)))
          << "seed " << seed << " turn " << turn << " (" << action << ") zoom " << zoom << (de ? " de" : "") << "\n"
          << style_json(layers);
      ASSERT_EQ(got_stats.layers, want_stats.layers) << "seed " << seed << " turn " << turn;
    }
  });
  if (orv::testing::seeds_tell_shares(runs)) {
    EXPECT_GT(turns, static_cast<int>(runs) * 20);
    EXPECT_GT(refused, static_cast<int>(runs) / 2);
  }
}

}  // namespace
}  // namespace style_model
