// Label placement kept in step with a plain model: random point, line and
// area features with awkward texts (empty, long, multi-line, right-to-left,
// outside any font), icons, sizes, offsets, anchors, padding, spacing, sort
// keys and overlap flags, in one to three symbol layers over placed tiles
// at random zooms, bearings and viewport sizes. The model moves the laid-out
// candidates to the canvas, orders them and places them greedily against a
// plain list of boxes; after every turn the placed labels must be the
// model's (unless so many boxes pile on one grid cell that the grid only
// keeps the rectangle covering them), every placed label lies in view with
// finite geometry, a line label sits on its line within the tile's reach,
// the anchors laid out on lines the tile does not clip are the model's, and
// placing again under the same camera gives the same labels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/symbol/label_anchors.hpp"
#include "orv/piece_map/symbol/symbol_layout.hpp"
#include "orv/piece_map_canvas/view/symbol_placement.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/draw_fixtures.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::camera::ScreenPoint;
using orv_piece_map::render::LayerDrawContext;
using orv_piece_map::symbol::Anchor;
using orv_piece_map::symbol::ScreenRect;
using orv_piece_map::symbol::SymbolInstance;
using orv_piece_map::testing::FixtureFeature;
using Part = std::vector<std::pair<std::int32_t, std::int32_t>>;
constexpr double kPi = std::numbers::pi;

template <class T>
const T& pick(std::mt19937& rng, const std::vector<T>& from) {
  // The list must not be empty, or size() - 1 would wrap round. Repeating a value in a list makes
  // it more likely.
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

bool chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// The long runs without a space give the layout words that no width limit can break, and the empty
// and blank entries give features that show at most an icon.
const std::vector<std::string> kTexts = {
    "",       "  ",         "A",          "Main Street",           "Rue de la Paix  Nord", "שלום עולם",
    "a\nb c", "\u0378\u0379 \U000E0001", "  padded  ", std::string(300, 'w'), "x " + std::string(4000, 'y'),
    "one two three four five six seven eight nine ten"};

// A tame line stays inside its tile, where the layout does not clip it.
Part random_line(std::mt19937& rng, bool tame) {
  // The tile is 512 units wide, so an untamed line may start outside it and wander further.
  std::uniform_int_distribution<std::int32_t> at(tame ? 0 : -200, tame ? 512 : 700), step(-150, 150);
  Part line{{at(rng), at(rng)}};
  // With no further points the line is a single point, which has no length and can carry no label
  // along it.
  const int points = std::uniform_int_distribution<int>(0, 6)(rng);
  for (int i = 0; i < points; ++i) {
    // The jump by millions of units tries coordinates far outside the tile. Tame lines are clamped
    // after each step, which also gives them runs along the tile's edge.
    if (chance(rng, 0.2)) line.push_back(line.back());  // a zero-length segment
    else if (!tame && chance(rng, 0.05)) line.emplace_back(line.back().first + 2000000, line.back().second - 3000000);
    else if (tame) line.emplace_back(std::clamp(line.back().first + step(rng), 0, 512),
                                     std::clamp(line.back().second + step(rng), 0, 512));
    else line.emplace_back(line.back().first + step(rng), line.back().second + step(rng));
  }
  return line;
}

FixtureFeature random_feature(std::mt19937& rng, bool tame) {
  std::uniform_int_distribution<std::int32_t> at(-100, 600), size(1, 120);
  // The types are 1 for points, 2 for lines and 3 for areas. Points and areas may lie outside the
  // tile even in a tame turn, as only lines are clipped in a way the layout check cannot follow.
  FixtureFeature f{pick(rng, kTexts), std::uniform_int_distribution<int>(1, 3)(rng), {}};
  const int parts = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int i = 0; i < parts; ++i) {
    if (f.type == 1) {
      f.parts.push_back({{at(rng), at(rng)}});
    } else if (f.type == 2) {
      f.parts.push_back(random_line(rng, tame));
    } else {
      const std::int32_t x = at(rng), y = at(rng), w = size(rng), h = size(rng);
      // The ring is left open here, and check_line_anchors closes it again before measuring. Width
      // and height are at least 1, so the box is never flat.
      f.parts.push_back({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
    }
  }
  return f;
}

// Each layout property with the values a layer picks from, written as JSON;
// an empty value leaves the property out.
const std::vector<std::pair<std::string, std::vector<std::string>>> kLayout = {
    {"symbol-placement", {R"("point")", R"("line")", R"("line-center")"}},
    {"symbol-spacing", {"-5", "0", "1", "40", "250"}},
    {"symbol-sort-key",
     {"", "", "3", R"(["length", ["get", "kind"]])", R"(["-", 20, ["length", ["get", "kind"]]])",
      R"(["match", ["get", "kind"], "A", ["/", 0, 0], "", ["get", "rank"], 1])"}},
    {"symbol-z-order", {R"("auto")", R"("source")"}},
    {"text-field", {"", R"(["get", "kind"])", R"(["get", "kind"])", R"(["get", "kind"])"}},
    {"text-size", {"0", "10", "16", "40", "900", "1e7"}},
    {"text-max-width", {"0", "4", "10", "1e9"}},
    {"text-anchor", {R"("center")", R"("top-left")", R"("bottom-right")", R"("left")", R"("top")"}},
    {"text-offset", {"[0, 0]", "[2, -1]", "[40, 40]", "[1]", "[1e7, -1e8]"}},
    {"text-padding", {"0", "2", "60", "-3", "1e9"}},
    {"text-max-angle", {"10", "45", "180"}},
    {"text-rotation-alignment", {R"("map")", R"("viewport")"}},
    {"icon-image", {"", R"("pin")", R"("wide")", R"("missing")"}},
    {"icon-size", {"0", "0.5", "1", "3", "1e5"}},
    {"icon-offset", {"[0, 0]", "[5, -8]"}},
    {"icon-anchor", {R"("center")", R"("bottom")", R"("right")"}},
    {"icon-rotate", {"0", "45", "90", "200"}},
    {"icon-padding", {"0", "3", "1e300"}},
    {"icon-rotation-alignment", {R"("map")", R"("viewport")"}},
    {"text-allow-overlap", {"false", "false", "true"}},
    {"text-ignore-placement", {"false", "false", "true"}},
    {"text-optional", {"false", "false", "true"}},
    {"icon-allow-overlap", {"false", "false", "true"}},
    {"icon-ignore-placement", {"false", "false", "true"}},
    {"icon-optional", {"false", "false", "true"}},
};

std::string random_layer(std::mt19937& rng, int n) {
  std::string layout;
  // A value goes into the JSON as it stands, so strings in the table carry their own quotes. The
  // comma depends on whether anything was written before, since the first properties may be left
  // out.
  for (const auto& [key, values] : kLayout)
    if (const std::string& value = pick(rng, values); !value.empty())
      layout += (layout.empty() ? "\"" : ", \"") + key + "\": " + value;
  return R"({"id": "l)" + std::to_string(n) +
         R"(", "type": "symbol", "source": "s", "source-layer": "shapes", "layout": {)" + layout + "}}";
}

template <class Member>
std::string layout_text(const orv_piece_map::style::StyleLayer& layer, Member member, double zoom) {
  // The context has a zoom but no feature, so this suits properties whose value does not depend on
  // the feature. The layer must be a symbol layer.
  orv_piece_map::expression::EvaluationContext ctx;
  ctx.zoom = zoom;
  return (layer.kind.get<orv_piece_map::style::SymbolProperties>()->*member).evaluate_string(ctx);
}

// The model: candidates moved to the canvas, ordered, boxed and placed
// greedily against a plain list of the boxes that claimed room.
struct ModelLabel {
  // The two flags are separate because an optional text or icon can be dropped while the other
  // part is still placed.
  bool text = false, icon = false;
  double x = 0, y = 0, angle = 0;
};

struct Candidate {
  // The pointer borrows from the laid-out list, which must outlive the candidate.
  const SymbolInstance* in;
  double x, y, angle;
  // The index is the place in layout order over all tiles of the layer. It settles ties between
  // equal sort keys, so the order is fully determined.
  std::size_t index;
};

ScreenRect model_box(double x, double y, double ox, double oy, double turn, double spin, double w, double h,
                     double padding) {
  // The offset turns with the label, but the icon's own rotation, spin, turns just the box about
  // its centre.
  const double cx = x + ox * std::cos(turn) - oy * std::sin(turn), cy = y + ox * std::sin(turn) + oy * std::cos(turn);
  const double a = turn + spin;
  // These are half the sides of the upright rectangle around the turned box. A box of 40 by 20
  // turned by 90 degrees gets hx = 10 and hy = 20, and the padding is then added on each side,
  // unturned.
  const double hx = std::abs(std::cos(a)) * w / 2 + std::abs(std::sin(a)) * h / 2 + padding;
  const double hy = std::abs(std::cos(a)) * h / 2 + std::abs(std::sin(a)) * w / 2 + padding;
  return {cx - hx, cy - hy, 2 * hx, 2 * hy};
}

bool overlap(const ScreenRect& q, const ScreenRect& b) {
  // The comparisons are strict, so boxes that merely touch do not collide: one ending at x = 10
  // leaves room for one starting there. A NaN makes the answer false.
  return q.x < b.x + b.width && b.x < q.x + q.width && q.y < b.y + b.height && b.y < q.y + q.height;
}

// The boxes are read and added to, so the caller passes the same list for all layers, topmost
// first, and upper layers claim their room before lower ones. Labels come back in the order they
// were placed.
std::vector<ModelLabel> model_place(const LayerDrawContext& context, std::size_t index,
                                    const orv_piece_map::expression::ImageNames& names, std::vector<ScreenRect>& boxes,
                                    std::vector<std::string>& faults) {
  const auto& layer = context.style->layers[index];
  std::vector<Candidate> candidates;
  const auto& cam = context.camera;
  for (const auto& placed : context.tiles) {
    const auto& tile_layer = placed.tile->layers().at(0);
    // The factor takes tile units to canvas pixels: a tile with extent 512 drawn 1024 px wide has
    // s = 2.
    const double s = placed.size / tile_layer.extent;
    // The candidates come from the real layout, so this model judges the placement alone. Whether
    // the layout itself is right is left to check_line_anchors and check_layout.
    const auto instances = orv_piece_map::symbol::symbol_instances(
        {*placed.tile, index, layer, tile_layer, s, cam.zoom, context.measurer, context.sprite.get(), &names});
    for (const SymbolInstance& in : *instances) {
      Candidate c{&in, in.anchor[0] * s + placed.origin_x, in.anchor[1] * s + placed.origin_y, in.angle,
                  candidates.size()};
      if (cam.bearing != 0) {
        // The map turns against the bearing about the viewport's centre. At bearing 90 a point 100
        // px to the right of the centre moves to 100 px above it. Both differences are taken
        // before c.x is overwritten, as c.y needs the old values.
        const double t = -cam.bearing * kPi / 180, dx = c.x - cam.width / 2, dy = c.y - cam.height / 2;
        c.x = std::cos(t) * dx - std::sin(t) * dy + cam.width / 2;
        c.y = std::sin(t) * dx + std::cos(t) * dy + cam.height / 2;
        c.angle += t;
        // Text along a line is kept readable by half turns: 100 degrees becomes -80. A bearing of
        // up to 360 degrees may need more than one, hence the loops. An icon without text keeps
        // its direction.
        if (in.text && in.text->line_aligned) {
          while (c.angle > kPi / 2) c.angle -= kPi;
          while (c.angle < -kPi / 2) c.angle += kPi;
        }
      }
      candidates.push_back(c);
    }
  }
  // In source order the sort key is ignored and the labels stay in layout order.
  const bool source = layout_text(layer, &orv_piece_map::style::SymbolProperties::symbol_z_order, cam.zoom) == "source";
  if (!source) {
    // Keys (a NaN after every number) before no key; ties in index order.
    const auto rank = [](const Candidate& c) {
      // The NaN is replaced by 0 in the second place of the tuple, because comparing NaNs would
      // break the ordering that sort relies on. The first place still puts it after the numbers.
      const auto& k = c.in->sort_key;
      return std::tuple(!k ? 2 : std::isnan(*k) ? 1 : 0, k && !std::isnan(*k) ? *k : 0.0, c.index);
    };
    // The lowest key is placed first and so has the best chance of finding room.
    std::ranges::sort(candidates, [&](const Candidate& a, const Candidate& b) { return rank(a) < rank(b); });
  }
  const ScreenRect view{0, 0, cam.width, cam.height};
  // The plain scan over all boxes is deliberate: it gives the exact answer the grid is measured
  // against.
  const auto blocked = [&](const ScreenRect& box) {
    return std::ranges::any_of(boxes, [&](const ScreenRect& b) { return overlap(box, b); });
  };
  std::vector<ModelLabel> out;
  for (const Candidate& c : candidates) {
    const SymbolInstance& in = *c.in;
    ScreenRect tbox{}, ibox{};
    bool text_fits = false, icon_fits = false;
    if (in.text) {
      // A part that does not follow the line gets an upright box, though the label still reports
      // the line's angle.
      const double a = in.text->line_aligned ? c.angle : 0;
      tbox = model_box(c.x, c.y, in.text->offset[0], in.text->offset[1], a, 0, in.text->block_width,
                       in.text->block_height, in.text->padding);
      // A box must reach into the view even when overlap is allowed, so labels wholly outside are
      // never placed.
      text_fits = overlap(tbox, view) && (in.text_allow_overlap || !blocked(tbox));
    }
    if (in.icon) {
      const double b = in.icon->line_aligned ? c.angle : 0;
      ibox = model_box(c.x, c.y, in.icon->offset[0], in.icon->offset[1], b, in.icon->rotation, in.icon->size[0],
                       in.icon->size[1], in.icon->padding);
      icon_fits = overlap(ibox, view) && (in.icon_allow_overlap || !blocked(ibox));
    }
    // The icon asks whether the text fits, and the text then asks whether the icon was placed,
    // which avoids a circle. If neither is optional and one does not fit, both are dropped.
    const bool icon_placed = icon_fits && (in.text_optional || text_fits || !in.text);
    const bool text_placed = text_fits && (!in.icon || in.icon_optional || icon_placed);
    if (!text_placed && !icon_placed) continue;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.angle))
      faults.push_back("a placed label has a position or angle that is not finite");
    // Boxes are added after both parts have been tested, so a label's text and icon never block
    // each other. A part that ignores placement is shown but leaves its room free for later
    // labels.
    if (text_placed && !in.text_ignore_placement) boxes.push_back(tbox);
    if (icon_placed && !in.icon_ignore_placement) boxes.push_back(ibox);
    out.push_back({text_placed, icon_placed, c.x, c.y, c.angle});
  }
  return out;
}

double distance_to_line(double x, double y, Part line) {
  // A single point is doubled into a segment of no length, so the loop below runs and yields the
  // plain distance to it. The parameter is a copy for this reason.
  if (line.size() == 1) line.push_back(line[0]);
  double best = INFINITY;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double ax = line[i - 1].first, ay = line[i - 1].second, dx = line[i].first - ax, dy = line[i].second - ay;
    const double len2 = dx * dx + dy * dy;
    // This is the nearest point as a share of the segment, held to its ends. From (5, 3) to the
    // segment (0, 0) to (10, 0), t is 0.5 and the distance 3. A zero-length segment takes t = 0 to
    // avoid dividing by zero.
    const double t = len2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

// A laid-out line label sits on one of the lines, within the
// tile square grown by the clip margin (64 px), and is finite.
void check_line_anchors(const LayerDrawContext& context, std::size_t index,
                        const orv_piece_map::expression::ImageNames& names,
                        const std::vector<FixtureFeature>& features, std::vector<std::string>& faults) {
  const auto& layer = context.style->layers[index];
  const std::string placement =
      layout_text(layer, &orv_piece_map::style::SymbolProperties::symbol_placement, context.camera.zoom);
  // With point placement, labels need not lie on a line, so there is nothing to check.
  if (placement != "line" && placement != "line-center") return;
  for (const auto& placed : context.tiles) {
    const auto& tile_layer = placed.tile->layers().at(0);
    const double s = placed.size / tile_layer.extent;
    const auto instances = orv_piece_map::symbol::symbol_instances({*placed.tile, index, layer, tile_layer, s,
                                                                    context.camera.zoom, context.measurer,
                                                                    context.sprite.get(), &names});
    for (const SymbolInstance& in : *instances) {
      const double x = in.anchor[0], y = in.anchor[1];
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(in.angle)) faults.push_back("anchor not finite");
      // A point feature keeps its own points, wherever they are.
      const bool point = std::ranges::any_of(features, [&](const FixtureFeature& f) {
        // The comparison is exact, so it relies on a point feature's anchor coming back in tile
        // units unchanged.
        return f.type == 1 && std::ranges::any_of(f.parts, [&](const Part& p) {
                 return p[0].first == x && p[0].second == y;
               });
      });
      // Anchors are in tile units, so the margin of 64 px is divided by the scale: at s = 0.5 it
      // is 128 units.
      if (!point && (x < -64 / s - 1e-6 || y < -64 / s - 1e-6 || x > 512 + 64 / s + 1e-6 || y > 512 + 64 / s + 1e-6))
        faults.push_back("a line label beyond the tile's reach at " + std::to_string(x) + "," + std::to_string(y));
      // An instance does not say which feature it came from, so the nearest line among all
      // features counts.
      double best = INFINITY;
      for (const FixtureFeature& f : features)
        for (Part part : f.parts) {
          if (f.type == 3) part.push_back(part.front());  // the ring closes
          best = std::min(best, distance_to_line(x, y, part));
        }
      // The projected line is thinned (0.75 px) and simplified (0.4 px).
      if (best > 1.6 / s + 1e-6 * std::max(1.0, std::abs(x) + std::abs(y)))
        faults.push_back("a line label off its line by " + std::to_string(best));
    }
  }
}

// The anchors of the layout, worked out plainly on the projected rings:
// spaced or centred along lines, the points of point features, the box
// centre of an area's largest ring or the middle of a line for point labels.
struct Seg {
  // The start is the distance from the beginning of the line, which lets the functions below find
  // a place by its distance alone.
  double x0, y0, dx, dy, start, length, angle;
  double end() const { return start + length; }
};

std::vector<Seg> model_segments(const std::vector<ScreenPoint>& line) {
  std::vector<Seg> out;
  double run = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
    // Repeated points are dropped, since they have no direction and model_point_at divides by the
    // length. The points (0,0), (3,4), (3,4), (3,10) give two segments, starting at 0 and 5, with
    // a total of 11.
    if (dx == 0 && dy == 0) continue;
    out.push_back({line[i - 1].x, line[i - 1].y, dx, dy, run, std::hypot(dx, dy), std::atan2(dy, dx)});
    run += out.back().length;
  }
  return out;
}

bool model_angle_passes(const std::vector<Seg>& segs, double s, double e, double max_angle) {
  double sum = 0;
  const Seg* previous = nullptr;
  for (const Seg& seg : segs) {
    // The bends under the label are added up, from s to e along the line. Segments that just touch
    // either end count too, while the bend into the first one does not, as there is no previous
    // segment yet.
    if (seg.end() < s) continue;
    if (seg.start > e) break;
    if (previous) {
      double turn = std::abs(seg.angle - previous->angle);
      // Angles jump at 180 degrees, so a change from 170 to -170 reads as 340 and is folded to 20.
      if (turn > kPi) turn = 2 * kPi - turn;
      sum += turn;
      // The sum is limited, not the single bend: two turns of 30 degrees fail a limit of 45.
      if (sum > max_angle) return false;
    }
    previous = &seg;
  }
  return true;
}

std::optional<Anchor> model_point_at(const std::vector<Seg>& segs, double d) {
  // A distance that falls on a corner belongs to the segment that ends there, and so takes its
  // angle. Beyond the end, or with no segments, there is no anchor.
  for (const Seg& seg : segs)
    if (seg.end() >= d) {
      const double t = std::clamp((d - seg.start) / seg.length, 0.0, 1.0);
      return Anchor{seg.x0 + seg.dx * t, seg.y0 + seg.dy * t, seg.angle};
    }
  return std::nullopt;
}

std::vector<Anchor> model_line_anchors(const std::vector<ScreenPoint>& line,
                                                              bool centre, double spacing, double label,
                                                              double max_angle) {
  std::vector<Anchor> out;
  if (line.size() < 2) return out;
  const auto segs = model_segments(line);
  const double length = segs.empty() ? 0 : segs.back().end();
  // A label longer than its line is left out. A line whose points all coincide has length 0 and
  // passes here with a label of 0, but model_point_at then finds no segment.
  if (label > length) return out;
  const double h = label / 2;
  if (centre) {
    if (model_angle_passes(segs, length / 2 - h, length / 2 + h, max_angle))
      if (auto a = model_point_at(segs, length / 2)) out.push_back(*a);
    return out;
  }
  // The loop below advances by the spacing, so values of 0 or less, which the random layers do
  // use, would never end it.
  spacing = std::max(spacing, 1.0);
  // A line shorter than two spacings gets at most one label, at its middle: length 300 with
  // spacing 250 tries 150, and the next place, 400, is past the end. With length 600 the places
  // are 125 and 375.
  for (double d = length < 2 * spacing ? length / 2 : spacing / 2; d + h <= length; d += spacing) {
    if (d - h < 0 || !model_angle_passes(segs, d - h, d + h, max_angle)) continue;
    if (auto a = model_point_at(segs, d)) out.push_back(*a);
  }
  return out;
}

std::size_t code_points(const std::string& text) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so skipping them counts characters, not
  // bytes: a two-byte letter counts once.
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string trimmed(const std::string& text) {
  // A text of nothing but spaces and line breaks becomes empty, and the feature then depends on
  // its icon.
  const auto first = text.find_first_not_of(" \n");
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \n") - first + 1);
}

// Compares the layout's anchors with the model's, feature by feature, for
// layers whose lines stay inside the tile's reach and are not capped.
void check_layout(const LayerDrawContext& context, std::size_t index,
                  const orv_piece_map::expression::ImageNames& names, std::vector<std::string>& faults) {
  using orv_piece_map::style::SymbolProperties;
  const auto& layer = context.style->layers[index];
  const auto& p = *layer.kind.get<SymbolProperties>();
  orv_piece_map::expression::EvaluationContext ctx;
  ctx.zoom = context.camera.zoom;
  // Without a sprite the expressions see no list of images at all, not an empty one.
  ctx.available_images = context.sprite ? &names : nullptr;
  const std::string placement = p.symbol_placement.evaluate_string(ctx);
  const bool along = placement == "line" || placement == "line-center";
  const double spacing = p.symbol_spacing.evaluate_number(ctx);
  const double max_angle = p.text_max_angle.evaluate_number(ctx) * kPi / 180;
  // Whether text follows the line decides if its angle is turned upright below. Anything but
  // "viewport" counts as following.
  const bool text_turns = along && p.text_rotation_alignment.evaluate_string(ctx) != "viewport";
  // The first tile speaks for the rest, because random_turn places one and the same tile at one
  // size.
  const auto& placed = context.tiles.at(0);
  const auto& tile_layer = placed.tile->layers().at(0);
  const double s = placed.size / tile_layer.extent;
  const auto instances = orv_piece_map::symbol::symbol_instances(
      {*placed.tile, index, layer, tile_layer, s, ctx.zoom, context.measurer, context.sprite.get(), &names});
  std::vector<Anchor> want;
  bool comparable = true;
  for (const auto& feature : tile_layer.features) {
    ctx.feature = &feature;
    const bool polygon = feature.type == orv_piece_map::mvt::GeometryType::Polygon;
    // The origin is 0, 0, so the rings are in pixels from the tile's own corner, the space in
    // which the anchors are compared.
    const auto rings = orv_piece_map::render::project_feature(feature, 0, 0, s, polygon);
    if (rings.empty()) continue;
    const std::string text = trimmed(p.text_field.evaluate_text(ctx));
    const double size = std::max(p.text_size.evaluate_number(ctx), 1.0);
    double icon_width = 0;
    // The width counts in canvas pixels: an image 120 wide with a pixel ratio of 2 and an icon
    // size of 3 takes 180. An unknown name or a size of 0 leaves the width at 0, which means no
    // icon.
    if (const auto name = p.icon_image.evaluate_image_name(ctx); name && context.sprite)
      if (const auto image = context.sprite->index.get(*name))
        icon_width = std::max(p.icon_size.evaluate_number(ctx), 0.0) * image->width / image->pixel_ratio;
    const bool icon = icon_width > 0;
    if (text.empty() && !icon) continue;
    // The length needed along the line is the longer of the two parts. Text counts 0.6 of its size
    // for each character, so 11 characters at size 10 need 66 px.
    const double label = std::max(text.empty() ? 0.0 : 0.6 * static_cast<double>(code_points(text)) * size, icon_width);
    std::vector<Anchor> anchors;
    if (feature.type == orv_piece_map::mvt::GeometryType::Point) {
      // A feature with several points gets a label at each, and the angle is 0 whatever the
      // placement.
      for (const auto& ring : rings.rings) anchors.push_back({ring[0].x, ring[0].y, 0});
    } else if (along) {
      for (const auto& ring : rings.rings) {
        for (const auto& q : ring)
          if (q.x < -64 || q.y < -64 || q.x > placed.size + 64 || q.y > placed.size + 64) comparable = false;
        // One such line ends the check for the whole layer, since labels are compared by position
        // in the list and a wrong count would shift all that follow.
        if (!comparable) return;  // the layout clips this line
        for (auto a : model_line_anchors(ring, placement == "line-center", spacing, label, max_angle)) {
          // This is the same upright rule as in model_place, applied before any bearing: 120
          // degrees becomes -60. Without text the icon keeps the line's direction.
          if (!text.empty() && text_turns && a.angle > kPi / 2) a.angle -= kPi;
          if (!text.empty() && text_turns && a.angle < -kPi / 2) a.angle += kPi;
          anchors.push_back(a);
        }
      }
    } else if (polygon) {
      // Starting below zero lets a box without area still win if there is no other. Among equal
      // boxes the first ring stays, as the comparison is strict.
      double best = -1;
      for (const auto& ring : rings.rings) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const auto& q : ring)
          x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        if ((x1 - x0) * (y1 - y0) > best) best = (x1 - x0) * (y1 - y0), anchors = {{(x0 + x1) / 2, (y0 + y1) / 2, 0}};
      }
    } else {
      for (const auto& ring : rings.rings)
        for (const auto& a : model_line_anchors(ring, true, 1, 0, DBL_MAX)) anchors.push_back({a.x, a.y, 0});
    }
    // Above the cap the layout and the model would keep different sets, so the layer is not
    // compared.
    if (anchors.size() > orv_piece_map::symbol::kMaxAnchorsPerFeature) comparable = false;
    want.insert(want.end(), anchors.begin(), anchors.end());
  }
  if (!comparable) return;
  // The counts are settled first, as the loop below uses one index for both lists.
  if (instances->size() != want.size()) {
    faults.push_back("layer " + std::to_string(index) + " laid out " + std::to_string(instances->size()) +
                     " labels, the model " + std::to_string(want.size()));
    return;
  }
  for (std::size_t k = 0; k < want.size(); ++k) {
    const auto& in = (*instances)[k];
    // The tolerance grows with the coordinates, because rounding errors do: near 1,000,000 px it
    // is about 0.001.
    const double tol = 1e-9 * (1 + std::abs(want[k].x) + std::abs(want[k].y));
    if (std::abs(in.anchor[0] * s - want[k].x) > tol || std::abs(in.anchor[1] * s - want[k].y) > tol ||
        std::abs(in.angle - want[k].angle) > 1e-12)
      faults.push_back("label " + std::to_string(k) + " of layer " + std::to_string(index) + " at " +
                       std::to_string(in.anchor[0] * s) + "," + std::to_string(in.anchor[1] * s) + " angle " +
                       std::to_string(in.angle) + ", the model " + std::to_string(want[k].x) + "," +
                       std::to_string(want[k].y) + " angle " + std::to_string(want[k].angle));
  }
}

struct Turn {
  // The context holds what the placement sees, and the features are kept beside it in tile units
  // so that anchors can be checked against the raw lines.
  LayerDrawContext context;
  std::vector<FixtureFeature> features;
};

Turn random_turn(std::mt19937& rng, const std::shared_ptr<const orv_piece_map::render::SpriteSheet>& sprite) {
  Turn t;
  const int count = std::uniform_int_distribution<int>(0, 30)(rng);
  // The choice holds for the whole turn, because a single line out of reach makes check_layout
  // give up on a layer placed along lines.
  const bool tame = chance(rng, 0.5);
  for (int i = 0; i < count; ++i) t.features.push_back(random_feature(rng, tame));
  std::string layers;
  const int n = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int i = 0; i < n; ++i) layers += (i ? "," : "") + random_layer(rng, i);
  t.context.style = orv_piece_map::testing::parsed_fixture_style(layers);
  // One turn in five has no sprite, so layers naming an icon must cope without it.
  t.context.sprite = chance(rng, 0.8) ? sprite : nullptr;
  const double width = pick(rng, std::vector<double>{1, 320, 512, 1200});
  const double height = pick(rng, std::vector<double>{1, 240, 512, 900});
  // A bearing of exactly 0 would hardly come up in the random range, yet it takes its own path in
  // model_place, without any rotation.
  const double bearing = chance(rng, 0.4) ? 0 : std::uniform_real_distribution<double>(-360, 360)(rng);
  t.context.camera = {0, 0, width, height, std::uniform_real_distribution<double>(0, 20)(rng), bearing};
  t.context.measurer = orv_piece_map::render::estimate_metrics;
  const auto tile = orv_piece_map::testing::decoded_fixture(t.features);
  const int tiles = std::uniform_int_distribution<int>(1, 3)(rng);
  // One tile is placed at one size in a frame (its layout is cached by zoom).
  const double size = pick(rng, std::vector<double>{256, 512, 1024});
  for (int i = 0; i < tiles; ++i) {
    const double ox = std::uniform_real_distribution<double>(-600, 600)(rng);
    const double oy = std::uniform_real_distribution<double>(-600, 600)(rng);
    // The copies share one decoded tile and differ in position, so where they overlap their labels
    // compete for the same room.
    t.context.tiles.push_back({"s", {{ox, oy, size, size}}, tile, ox, oy, size});
  }
  return t;
}

orv_piece_map::expression::ImageNames image_names(const LayerDrawContext& context) {
  orv_piece_map::expression::ImageNames names;
  if (context.sprite)
    for (const auto& [name, image] : context.sprite->index.images()) names.insert(name);
  return names;
}

// Whether more boxes than the grid lists in one cell (128) touch a 64-px
// cell in or near the view. Past that bound the grid answers a query that
// meets the rectangle covering the cell's boxes as colliding, so that a
// pile of labels allowed to overlap cannot make placement quadratic; the
// model's exact answer then no longer holds.
bool crowded(const std::vector<ScreenRect>& boxes, const ScreenRect& view) {
  constexpr double kCell = 64;
  // A cell is over the limit from the 129th box on.
  constexpr std::size_t kListed = 128;
  constexpr std::int64_t kMargin = 4;  // cells around the view a query reaching into it may touch
  const auto cell = [&](double v) {
    // Sizes and paddings can be enormous, and converting a double that does not fit an integer is
    // undefined, so the value is clamped first. NaN passes through clamp unchanged and needs its
    // own case.
    return std::isnan(v) ? std::int64_t{0} : static_cast<std::int64_t>(std::clamp(std::floor(v / kCell), -1e9, 1e9));
  };
  const std::int64_t x0 = cell(view.x) - kMargin, x1 = cell(view.x + view.width) + kMargin;
  const std::int64_t y0 = cell(view.y) - kMargin, y1 = cell(view.y + view.height) + kMargin;
  // Only cells of the window are counted, which bounds the work however large a box is. A view of
  // 1200 by 900 gives 27 by 23 cells with the margin.
  std::vector<std::size_t> counts(static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1)));
  for (const ScreenRect& b : boxes)
    for (std::int64_t y = std::max(y0, cell(b.y)); y <= std::min(y1, cell(b.y + b.height)); ++y)
      for (std::int64_t x = std::max(x0, cell(b.x)); x <= std::min(x1, cell(b.x + b.width)); ++x)
        if (++counts[static_cast<std::size_t>((y - y0) * (x1 - x0 + 1) + (x - x0))] > kListed) return true;
  return false;
}

struct Outcome {
  std::vector<std::vector<ModelLabel>> layers;  // topmost first
  orv_piece_map::render::Stats stats;
};

Outcome place_all(const LayerDrawContext& context) {
  // The grid and the placed labels start empty on each call and are shared by the layers within
  // it, so a second call depends on the context alone.
  orv_piece_map::symbol::CollisionGrid grid({0, 0, context.camera.width, context.camera.height}, 64.0);
  PlacedLabels placed;
  Outcome out;
  // The last layer of the style goes first. The decrement sits in the condition because the index
  // is unsigned and could not go below 0 to end the loop.
  for (std::size_t i = context.style->layers.size(); i-- > 0;) {
    place_symbol_layer(context, i, context.style->layers[i], grid, placed, out.stats);
    std::vector<ModelLabel> labels;
    for (const PlacedLabel& l : placed[i])
      labels.push_back({l.text.has_value(), l.icon.has_value(), l.x, l.y, l.angle});
    out.layers.push_back(std::move(labels));
  }
  return out;
}

bool same(const std::vector<ModelLabel>& a, const std::vector<ModelLabel>& b) {
  // Positions and angles are compared exactly, so model_place has to round as the placement does.
  // Regrouping its sums or products could change the last bit and fail turns that are right.
  return std::ranges::equal(a, b, [](const ModelLabel& p, const ModelLabel& q) {
    return p.text == q.text && p.icon == q.icon && p.x == q.x && p.y == q.y && p.angle == q.angle;
  });
}

TEST(SymbolPlacementModel, RandomLabelsArePlacedAsThePlainModelPlacesThem) {
  auto sprite = std::make_shared<orv_piece_map::render::SpriteSheet>();
  sprite->index.insert("pin", {0, 0, 20, 20, 1});
  sprite->index.insert("wide", {20, 0, 120, 16, 2});
  int turns = 0, crowded_turns = 0;
  const auto ran = orv::testing::for_each_model_seed(0, 150, [&](std::uint64_t seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int turn = 0; turn < 4; ++turn) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " turn " + std::to_string(turn));
      ++turns;
      const Turn t = random_turn(rng, sprite);
      const auto names = image_names(t.context);
      const Outcome got = place_all(t.context);
      // The list lives for one turn and collects the boxes of all layers, matching the one grid in
      // place_all.
      std::vector<ScreenRect> boxes;
      std::vector<std::string> faults;
      std::uint64_t placed = 0;
      std::vector<std::string> differ;
      // Here k counts from the topmost layer, as Outcome does, while i is the index in the style.
      // The order must be that of place_all, or the model would give room to the wrong layer
      // first.
      for (std::size_t k = 0, i = t.context.style->layers.size(); i-- > 0; ++k) {
        const auto want = model_place(t.context, i, names, boxes, faults);
        placed += want.size();
        // Differences are collected rather than reported at once, because whether they count
        // depends on all the boxes of the turn, known after the loop.
        if (!same(got.layers[k], want))
          differ.push_back("layer " + std::to_string(i) + ": " + std::to_string(got.layers[k].size()) +
                           " placed, the model " + std::to_string(want.size()));
        check_line_anchors(t.context, i, names, t.features, faults);
        check_layout(t.context, i, names, faults);
      }
      // A crowded turn excuses just the comparison with the model. The faults and the repeated
      // placement are checked in any case.
      if (crowded(boxes, {0, 0, t.context.camera.width, t.context.camera.height})) ++crowded_turns;
      else EXPECT_EQ(differ, std::vector<std::string>{});
      EXPECT_EQ(faults, std::vector<std::string>{});
      const Outcome again = place_all(t.context);
      for (std::size_t k = 0; k < got.layers.size(); ++k)
        EXPECT_TRUE(same(got.layers[k], again.layers[k])) << "unstable";
      EXPECT_EQ(got.stats, again.stats);
      // The first failing turn ends the seed, so one cause does not flood the output.
      if (HasFailure()) return;
    }
  });
  // Most turns are still compared label for label.
  if (orv::testing::seeds_tell_shares(ran)) {
    // Fewer than one turn in ten may be crowded, since otherwise the excuse above could hide a
    // placement that no longer follows the model.
    EXPECT_LT(crowded_turns * 10, turns);
  }
}

}  // namespace
}  // namespace orv_piece_map_canvas::view
