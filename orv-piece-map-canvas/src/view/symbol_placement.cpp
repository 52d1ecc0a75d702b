/*
 * Turns the symbols of one style layer into labels on screen in two passes. Placement gathers
 * candidates from the tiles, moves them into screen space, orders them and keeps those whose boxes
 * find room in the collision grid; drawing then emits the kept ones. The passes meet in a map
 * keyed by layer index, which placement fills and drawing empties, so a layer draws nothing until
 * it has been placed. Boxes entered in the grid block later candidates, so whatever is placed
 * first wins the space.
 */
#include "orv/piece_map_canvas/view/symbol_placement.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/symbol/collision_grid.hpp"
#include "orv/piece_map/symbol/symbol_layout.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_piece_map::render::LayerDrawContext;
using orv_piece_map::symbol::IconLabel;
using orv_piece_map::symbol::ScreenRect;
using orv_piece_map::symbol::SymbolInstance;
using orv_piece_map::symbol::TextLabel;

// A symbol at its screen position, with its angle in radians. The instance is borrowed, so
// whatever owns it must outlive the candidate.
struct Candidate {
  const SymbolInstance* instance = nullptr;
  double x = 0, y = 0, angle = 0;
};

// The upright rectangle around a box turned about its centre, as the grid takes upright rectangles
// only. A 40 by 10 box turned a quarter with padding 2 has half sides 5 + 2 and 20 + 2, so it
// becomes 14 by 44. The absolute values make the direction of the turn irrelevant.
ScreenRect turned_box(double cx, double cy, double w, double h, double angle, double padding) {
  const double c = std::abs(std::cos(angle)), s = std::abs(std::sin(angle));
  const double hx = c * w / 2 + s * h / 2 + padding, hy = c * h / 2 + s * w / 2 + padding;
  return {cx - hx, cy - hy, 2 * hx, 2 * hy};
}

// The offset turns with the text, as it does under the transform used for drawing, so the box
// covers where the text lands. At a quarter turn an offset of (0, 10) moves the centre 10 to the
// left.
ScreenRect text_box(const Candidate& c, const TextLabel& text) {
  const double a = text.line_aligned ? c.angle : 0;
  const double ox = text.offset[0], oy = text.offset[1];
  return turned_box(c.x + ox * std::cos(a) - oy * std::sin(a), c.y + ox * std::sin(a) + oy * std::cos(a),
                    text.block_width, text.block_height, a, text.padding);
}

ScreenRect icon_box(const Candidate& c, const IconLabel& icon) {
  const double b = icon.line_aligned ? c.angle : 0;
  const double ox = icon.offset[0], oy = icon.offset[1];
  return turned_box(c.x + ox * std::cos(b) - oy * std::sin(b), c.y + ox * std::sin(b) + oy * std::cos(b),
                    icon.size[0], icon.size[1], b + icon.rotation, icon.padding);
}

// Permission to overlap waives only the collision test: a box wholly outside the grid's bounds is
// refused either way, while one partly inside may still fit.
bool fits(const orv_piece_map::symbol::CollisionGrid& grid, const ScreenRect& box, bool allow_overlap) {
  return orv_piece_map::symbol::rects_overlap(box, grid.bounds()) && (allow_overlap || !grid.collides(box));
}

// Keys first, ascending; a NaN key after every number; no key last.
bool sorts_before(const Candidate& a, const Candidate& b) {
  // Two candidates without a key count as equal, so a stable sort leaves them as collected. Keys
  // of none, 3, NaN and 1 come out as 1, 3, NaN, none.
  const auto& ka = a.instance->sort_key;
  const auto& kb = b.instance->sort_key;
  if (!ka || !kb) return ka.has_value() && !kb.has_value();
  // A plain comparison would make NaN equivalent to every number, which breaks the strict weak
  // ordering that sorting requires.
  if (std::isnan(*ka) || std::isnan(*kb)) return !std::isnan(*ka) && std::isnan(*kb);
  return *ka < *kb;
}

// The returned candidates point into the instances held by keep, so keep must live as long as they
// are used.
std::vector<Candidate> collect(const LayerDrawContext& context, std::size_t index,
                               const orv_piece_map::style::StyleLayer& layer,
                               const orv_piece_map::expression::ImageNames* image_names,
                               std::vector<orv_piece_map::symbol::SharedSymbols>& keep) {
  std::vector<Candidate> out;
  if (!layer.source || !layer.source_layer) return out;
  const auto& camera = context.camera;
  // The map turns against the bearing. At bearing 90 a point 100 above the centre ends up 100 to
  // its left.
  const double theta = -camera.bearing * std::numbers::pi / 180;
  const bool turned = !(camera.bearing == 0);
  const double cx = camera.width / 2, cy = camera.height / 2;
  for (const auto& placed : context.tiles) {
    if (!placed.tile || placed.source != *layer.source) continue;
    const auto* tile_layer = placed.tile->layer(*layer.source_layer);
    if (!tile_layer) continue;
    // Pixels per tile unit: a tile drawn 512 wide with extent 4096 gives 0.125, so an anchor at
    // 800 lies 100 from the tile's origin. The lower bound of 1 keeps an extent of zero from
    // dividing.
    const double s = placed.size / static_cast<double>(std::max(tile_layer->extent, std::uint32_t{1}));
    auto symbols = orv_piece_map::symbol::symbol_instances({*placed.tile, index, layer, *tile_layer, s, camera.zoom,
                                                            context.measurer, context.sprite.get(), image_names});
    if (!symbols) continue;
    for (const SymbolInstance& instance : *symbols) {
      Candidate c{&instance, instance.anchor[0] * s + placed.origin_x, instance.anchor[1] * s + placed.origin_y,
                  instance.angle};
      if (turned) {
        const double dx = c.x - cx, dy = c.y - cy;
        c.x = std::cos(theta) * dx - std::sin(theta) * dy + cx;
        c.y = std::sin(theta) * dx + std::cos(theta) * dy + cy;
        c.angle += theta;
        // Turning the map can leave text along a line upside down, so its angle is brought back to
        // within a quarter turn of level: 80 degrees turned by 30 gives 110, which becomes -70.
        if (instance.text && instance.text->line_aligned) {
          while (c.angle > std::numbers::pi / 2) c.angle -= std::numbers::pi;
          while (c.angle < -std::numbers::pi / 2) c.angle += std::numbers::pi;
        }
      }
      out.push_back(c);
    }
    // Moving this handle leaves the instances where they are, so the pointers just taken stay
    // valid.
    keep.push_back(std::move(symbols));
  }
  return out;
}

}  // namespace

// Greedy placement: each candidate is settled once, against the boxes entered before it, and is
// never moved or withdrawn afterwards.
void place_symbol_layer(const LayerDrawContext& context, std::size_t index, const orv_piece_map::style::StyleLayer& layer,
                        orv_piece_map::symbol::CollisionGrid& grid, PlacedLabels& placed,
                        orv_piece_map::render::Stats& stats) {
  std::vector<orv_piece_map::symbol::SharedSymbols> keep;  // the instances the candidates point into
  auto candidates = collect(context, index, layer, context.sprite ? &context.sprite->index.names() : nullptr, keep);
  const auto* symbol = layer.kind.get<orv_piece_map::style::SymbolProperties>();
  orv_piece_map::expression::EvaluationContext ctx;
  ctx.zoom = context.camera.zoom;
  const bool source_order = symbol && symbol->symbol_z_order.evaluate_string(ctx) == "source";
  // Lower keys go first and so win contested space. The sort is stable, so candidates with equal
  // keys keep the order of the tiles and their symbols.
  if (!source_order && candidates.size() >= 2) std::ranges::stable_sort(candidates, sorts_before);

  std::vector<PlacedLabel> labels;
  for (const Candidate& c : candidates) {
    const SymbolInstance& in = *c.instance;
    const auto tbox = in.text ? std::optional(text_box(c, *in.text)) : std::nullopt;
    const auto ibox = in.icon ? std::optional(icon_box(c, *in.icon)) : std::nullopt;
    // Both parts are tested before either is entered in the grid, so a symbol's text and icon
    // never block each other.
    const bool text_fits = tbox && fits(grid, *tbox, in.text_allow_overlap);
    const bool icon_fits = ibox && fits(grid, *ibox, in.icon_allow_overlap);
    // Each part needs the other unless that one is absent or optional. If the icon fits and the
    // text does not, the icon stands alone when text_optional is set; otherwise both are dropped.
    const bool icon_placed = icon_fits && (in.text_optional || text_fits || !in.text);
    const bool text_placed = text_fits && (!in.icon || in.icon_optional || icon_placed);
    if (!text_placed && !icon_placed) {
      // Counted once per symbol, including one whose boxes lie outside the grid.
      ++stats.collided;
      continue;
    }
    PlacedLabel label{std::nullopt, std::nullopt, c.x, c.y, c.angle};
    if (text_placed) {
      label.text = in.text;
      // A part that ignores placement is still drawn but reserves no room, so later labels may
      // cover it.
      if (!in.text_ignore_placement) grid.insert(*tbox);
      ++stats.labels;
    }
    if (icon_placed) {
      label.icon = in.icon;
      if (!in.icon_ignore_placement) grid.insert(*ibox);
      ++stats.icons;
    }
    labels.push_back(std::move(label));
  }
  // Stored even when empty, replacing what an earlier placement left for this layer.
  placed[index] = std::move(labels);
}

// Uses up the layer's entry: a second call returns false until the layer is placed again. The
// result tells whether the entry held any labels.
bool draw_placed_labels(orv_spec::DrawList& list, const LayerDrawContext& context, std::size_t index,
                        PlacedLabels& placed) {
  const auto found = placed.find(index);
  if (found == placed.end()) return false;
  // The labels are taken out first because erasing destroys the entry they lived in.
  const std::vector<PlacedLabel> labels = std::move(found->second);
  placed.erase(found);
  // Without a sheet image the icons are skipped and the text is still drawn.
  const auto* sheet = context.sprite && context.sprite->image ? &*context.sprite->image : nullptr;
  for (const PlacedLabel& label : labels) {
    if (label.icon && sheet) {
      const IconLabel& icon = *label.icon;
      const double phi = (icon.line_aligned ? label.angle : 0) + icon.rotation;
      const double w = icon.size[0], h = icon.size[1];
      list.save();
      // Puts the origin at the anchor and turns the axes, so the rectangle below is relative to
      // the anchor. The save and restore around it keep this from reaching the next part.
      list.transform(std::cos(phi), std::sin(phi), -std::sin(phi), std::cos(phi), label.x, label.y);
      // NaN opacity draws as fully transparent; clamp alone would pass the NaN through.
      list.image_source_rect_opacity(sheet->id(), {icon.source[0], icon.source[1], icon.source[2], icon.source[3]},
                                     {icon.offset[0] - w / 2, icon.offset[1] - h / 2, w, h},
                                     std::isnan(icon.opacity) ? 0.0 : std::clamp(icon.opacity, 0.0, 1.0));
      list.restore();
    }
    if (label.text) {
      const TextLabel& text = *label.text;
      const double a = text.line_aligned ? label.angle : 0;
      list.save();
      list.transform(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), label.x, label.y);
      const auto style = [&](const orv_piece_map::symbol::Rgba& c) {
        orv_spec::CanvasTextStyle s;
        s.family = text.font.family;
        s.italic = text.font.italic;
        if (text.font.weight != orv_spec::kWeightUnset) s.weight = text.font.weight;
        s.color = orv_spec::Rgba{c.r, c.g, c.b, c.a};
        s.size = text.size;
        s.horizontal = orv_spec::HorizontalAlign::Center;
        s.vertical = orv_spec::VerticalAlign::Middle;
        return s;
      };
      const double hw = text.halo_width;
      for (std::size_t j = 0; j < text.lines.size(); ++j) {
        // The middle of each line, with the block centred on the offset: three lines of height 20
        // in a block of 60 fall at -20, 0 and 20.
        const double y = (static_cast<double>(j) + 0.5) * text.line_height - text.block_height / 2 + text.offset[1];
        const double x = text.offset[0];
        // The halo is four copies shifted diagonally, drawn before the line itself so that the
        // text stays on top.
        if (hw > 0 && text.halo_color.a > 0)
          for (const auto& [dx, dy] : {std::pair{hw, hw}, {-hw, hw}, {hw, -hw}, {-hw, -hw}})
            list.text(text.lines[j], x + dx, y + dy, style(text.halo_color));
        list.text(text.lines[j], x, y, style(text.color));
      }
      list.restore();
    }
  }
  return !labels.empty();
}

// Both callbacks share one map, which lives as long as either of them. The context is captured by
// reference, so it must outlive the returned phase.
orv_piece_map::render::SymbolPhase symbol_phase(const LayerDrawContext& context) {
  auto placed = std::make_shared<PlacedLabels>();
  return {[&context, placed](std::size_t index, const orv_piece_map::style::StyleLayer& layer,
                             orv_piece_map::symbol::CollisionGrid& grid, orv_piece_map::render::Stats& stats) {
            place_symbol_layer(context, index, layer, grid, *placed, stats);
          },
          [&context, placed](std::size_t index, orv_spec::DrawList& list) {
            return draw_placed_labels(list, context, index, *placed);
          }};
}

}  // namespace orv_piece_map_canvas::view
