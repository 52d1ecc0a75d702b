/*
 * Draws a map style's layers from bottom to top onto a draw list and counts what was drawn.
 * Symbols are placed first, in a pass of their own from the top layer down, and drawn later at
 * their layer's turn through callbacks. Fill, line and circle layers go tile by tile: the tile's
 * cached filter result picks the features, the list is clipped to the tile, and a TilePainter
 * culls, evaluates the style properties and emits the items. Every save on the list is matched by
 * a restore, so clips do not leak from one tile or drawing into the next.
 */
#include "orv/piece_map/render/layer_drawing.hpp"

#include <algorithm>
#include <cmath>

#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/render/paint_reach.hpp"

namespace orv_piece_map::render {
namespace {

using expression::EvaluationContext;
using orv_spec::DrawList;
using orv_spec::Rgba;
using style::LayerProperty;
using style::LayerType;
using style::StyleLayer;
using symbol::rects_overlap;

// The most images one patterned feature may add to the list; a feature that needs more is not
// drawn.
constexpr double kMaxPatternCells = 256;

// std::clamp would hand a NaN back unchanged, so it is caught first and counts as fully
// transparent.
double opacity_of(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

Rgba color_with_opacity(const LayerProperty& color, const LayerProperty& opacity, const EvaluationContext& ctx) {
  const expression::Color c = color.evaluate_color(ctx);
  // The two transparencies multiply: a colour alpha of 0.5 at opacity 0.5 ends at 0.25.
  return {c.r, c.g, c.b, c.a * opacity_of(opacity.evaluate_number(ctx))};
}

bool visible(const Rgba& color) { return color.a > 0; }

ScreenRect bounding_box(const ScreenRings& rings) {
  return {rings.origin.x, rings.origin.y, rings.size.x, rings.size.y};
}

// Both sides must be under a pixel, so a shape 0.2 wide and 40 high is still drawn.
bool too_small(const ScreenRings& rings) { return rings.size.x < 1 && rings.size.y < 1; }

// Everything one tile layer's features are drawn with.
struct TilePainter {
  // The painter mostly holds references, so it may live no longer than the loop over one tile's
  // features.
  DrawList& list;
  const LayerDrawContext& context;
  const ScreenRect& view;
  // Null when there is no sprite sheet.
  const expression::ImageNames* images;
  const PlacedTile& placed;
  double scale;
  std::size_t& dashes_left;  // of the drawing's kMaxDashesPerDrawing, for long lists

  EvaluationContext feature_context(const mvt::TileFeature& feature) const {
    EvaluationContext ctx;
    ctx.zoom = context.camera.zoom;
    // The context keeps the feature's address, so it must not outlive the feature.
    ctx.feature = &feature;
    ctx.available_images = images;
    return ctx;
  }
  ScreenRings rings_of(const mvt::TileFeature& feature, bool closed) const {
    ScreenRings rings = project_feature(feature, placed.origin_x, placed.origin_y, scale, closed);
    // Runs before the callers take the bounding box, so culling and paths both work on the rings
    // it leaves.
    keep_within_reach(rings, view, closed);
    return rings;
  }

  // These methods return whether the feature counts as drawn, which feeds the totals in Stats.
  bool fill(const style::FillProperties& p, const mvt::TileFeature& feature) const;
  bool pattern(const ScreenRings& rings, std::string_view name, double opacity) const;
  bool line(const style::LineProperties& p, const mvt::TileFeature& feature) const;
  bool circle(const style::CircleProperties& p, const mvt::TileFeature& feature) const;
};

bool TilePainter::fill(const style::FillProperties& p, const mvt::TileFeature& feature) const {
  if (feature.type != mvt::GeometryType::Polygon) return false;
  const ScreenRings rings = rings_of(feature, true);
  // Culling comes before any property is evaluated, so features out of view cost only their
  // projection.
  if (rings.empty() || !rects_overlap(bounding_box(rings), view) || too_small(rings)) return false;
  const EvaluationContext ctx = feature_context(feature);
  const double opacity = p.fill_opacity.evaluate_number(ctx);
  // A pattern name replaces both colour and outline; if the pattern cannot be drawn, the feature
  // is not filled with the colour instead.
  if (const auto name = p.fill_pattern.evaluate_image_name(ctx)) return pattern(rings, *name, opacity);
  Shape shape = rings_to_path(rings.rings, true);
  const expression::Color c = p.fill_color.evaluate_color(ctx);
  const Rgba color{c.r, c.g, c.b, c.a * opacity_of(opacity)};
  const bool outline = p.fill_outline_color.is_non_default();
  // The qualifier is needed because the member named fill hides the free function. The shape is
  // copied here, since the outline below still needs it and then moves it.
  if (visible(color)) render::fill(list, shape, color);
  if (outline) {
    const expression::Color o = p.fill_outline_color.evaluate_color(ctx);
    const Rgba outline_color{o.r, o.g, o.b, o.a * opacity_of(opacity)};
    if (visible(outline_color)) stroke_plain(list, std::move(shape), outline_color, 1.0);
  }
  return true;
}

bool TilePainter::pattern(const ScreenRings& rings, std::string_view name, double opacity) const {
  const SpriteSheet* sprite = context.sprite.get();
  if (!sprite || !sprite->image || sprite->index.size() == 0) return false;
  const auto image = sprite->index.get(name);
  if (!image) return false;
  // Only the part of the box inside the view is tiled, so a huge polygon needs no more cells than
  // the screen does.
  const double left = std::max(rings.origin.x, view.x), top = std::max(rings.origin.y, view.y);
  const double right = std::min(rings.origin.x + rings.size.x, view.x + view.width);
  const double bottom = std::min(rings.origin.y + rings.size.y, view.y + view.height);
  // Written as negations so that a NaN side also leaves here.
  if (!(right - left > 0) || !(bottom - top > 0)) return false;
  // The cell is in screen pixels: an image 32 wide at pixel ratio 2 covers 16.
  const double cw = image->width / image->pixel_ratio, ch = image->height / image->pixel_ratio;
  // A tiny ratio makes the cell endless, and its grid start 0 × infinity.
  if (!(cw > 0) || !(ch > 0) || std::isinf(cw) || std::isinf(ch)) return false;
  // Counted in double: a tiny cell would wrap an unsigned count.
  const double columns = std::max(std::ceil((right - left) / cw), 0.0) + 1;
  // The extra row and column make up for the grid starting before the visible part. With left 10,
  // right 42 and cells of 16, the start is 0 and three columns reach 48, where two would stop at
  // 32.
  const double rows = std::max(std::ceil((bottom - top) / ch), 0.0) + 1;
  // Tested before the casts to size_t below, so the counts are known to be small there.
  if (!(columns * rows <= kMaxPatternCells)) return false;
  // Cells start at multiples of their size from the screen origin and not from the feature, so the
  // pattern runs on unbroken between adjoining features.
  const double start_x = std::floor(left / cw) * cw, start_y = std::floor(top / ch) * ch;
  // The clip cuts the whole cells to the polygon's outline; restore removes it for the next
  // feature.
  list.save();
  list.clip(rings_to_path(rings.rings, true));
  const orv_geometry::Rect source{image->x, image->y, image->width, image->height};
  for (std::size_t r = 0; r < static_cast<std::size_t>(rows); ++r)
    for (std::size_t c = 0; c < static_cast<std::size_t>(columns); ++c)
      list.image_source_rect_opacity(sprite->image->id(), source,
                                     {start_x + static_cast<double>(c) * cw, start_y + static_cast<double>(r) * ch,
                                      cw, ch},
                                     opacity_of(opacity));
  list.restore();
  return true;
}

// The numbers are cast straight to the cap and join enums, so they must follow the order there.
// Unknown text falls back to 0.
std::uint8_t line_cap(std::string_view text) { return text == "round" ? 1 : text == "square" ? 2 : 0; }
std::uint8_t line_join(std::string_view text) { return text == "round" ? 1 : text == "bevel" ? 2 : 0; }

bool TilePainter::line(const style::LineProperties& p, const mvt::TileFeature& feature) const {
  if (feature.type == mvt::GeometryType::Point) return false;
  const EvaluationContext ctx = feature_context(feature);
  const double width = std::max(p.line_width.evaluate_number(ctx), 0.0);
  // std::max lets a NaN width through, and the negated test stops it here.
  if (!(width > 0)) return false;
  if (p.line_pattern.evaluate_image_name(ctx)) return false;  // patterned lines are not drawn
  const bool closed = feature.type == mvt::GeometryType::Polygon;
  const ScreenRings rings = rings_of(feature, closed);
  if (rings.empty()) return false;
  const ScreenRect box = bounding_box(rings);
  // The rings describe only the centre line, so the box grows by the full width on each side;
  // otherwise a thick line running just outside the view would be culled although its edge shows.
  if (!rects_overlap({box.x - width, box.y - width, box.width + 2 * width, box.height + 2 * width}, view) ||
      too_small(rings))
    return false;
  const Rgba color = color_with_opacity(p.line_color, p.line_opacity, ctx);
  if (!visible(color)) return false;
  StrokeStyle style;
  for (double dash : p.line_dasharray.evaluate_number_array(ctx)) {
    // Dash lengths are given in line widths: 2 and 1 at width 4 become 8 and 4 pixels.
    const double length = dash * width;
    style.dashes.push_back(length >= 0 ? length : 0.0);  // negative and NaN become 0
  }
  // A list with nothing but zeros has no length to advance by, so the line is drawn solid.
  if (std::ranges::none_of(style.dashes, [](double d) { return d != 0; })) style.dashes.clear();
  if (style.dashes.size() > kMaxShortDashList) {
    // A long list that does not fit the remaining allowance is emptied, and the line comes out
    // solid. The subtraction below then takes 0, so the unsigned count cannot wrap: with 100 left,
    // a list of 150 leaves 100.
    if (style.dashes.size() > dashes_left) style.dashes.clear();
    dashes_left -= style.dashes.size();
  }
  style.width = width;
  style.cap = static_cast<orv_spec::LineCap>(line_cap(p.line_cap.evaluate_string(ctx)));
  std::uint8_t join = line_join(p.line_join.evaluate_string(ctx));
  if (join == 1 && width < 2.5) join = 2;  // a round join this thin reads as a bevel
  style.join = static_cast<orv_spec::LineJoin>(join);
  style.miter_limit = std::fmax(p.line_miter_limit.evaluate_number(ctx), 1.0);  // NaN gives 1
  stroke(list, rings_to_path(rings.rings, closed), color, std::move(style));
  return true;
}

bool TilePainter::circle(const style::CircleProperties& p, const mvt::TileFeature& feature) const {
  const EvaluationContext ctx = feature_context(feature);
  // Not a number counts as 0, as a negative one does: left NaN, it would
  // cull every position and take the other part of the circle with it.
  const double radius = std::fmax(p.circle_radius.evaluate_number(ctx), 0.0);
  const double stroke_width = std::fmax(p.circle_stroke_width.evaluate_number(ctx), 0.0);
  if (!(radius > 0) && !(stroke_width > 0)) return false;
  // The farthest the circle and its ring can reach from the centre, used to drop positions wholly
  // outside the view.
  const double m = radius + stroke_width;
  std::vector<ScreenPoint> positions;
  // The geometry type is not tested, so a line or polygon feature gets a circle at each of its
  // points.
  for (const mvt::TilePoint& point : feature.geometry.points()) {
    const double x = point.x * scale + placed.origin_x, y = point.y * scale + placed.origin_y;
    if (x - m < view.x + view.width && x + m > view.x && y + m > view.y && y - m < view.y + view.height)
      positions.push_back({x, y});
  }
  if (positions.empty()) return false;
  // Centred on the origin, so each position added as an offset becomes a circle's centre, and one
  // item serves all of them.
  const Shape shape = Shape::Ellipse{-radius, -radius, 2 * radius, 2 * radius};
  const Rgba color = color_with_opacity(p.circle_color, p.circle_opacity, ctx);
  // Positions are copied here because the ring may still need them; the stroke is their last use
  // and moves them.
  if (visible(color) && radius > 0) fill_at(list, shape, positions, color);
  if (stroke_width > 0) {
    const Rgba ring = color_with_opacity(p.circle_stroke_color, p.circle_stroke_opacity, ctx);
    StrokeStyle style;
    style.width = stroke_width;
    if (visible(ring)) stroke_at(list, shape, std::move(positions), ring, std::move(style));
  }
  return true;
}

void clip_to_tile(DrawList& list, const PlacedTile& placed) {
  const ScreenRect square{placed.origin_x, placed.origin_y, placed.size, placed.size};
  // The usual case of one clip covering the whole tile gets a plain rectangle, and other sets of
  // clips become one path. A 512 tile at the origin is clipped to a 513 square from -0.5.
  if (placed.clips.size() == 1 && placed.clips[0] == square) {
    // Half a pixel more hides the seam between neighbouring tiles.
    list.clip(Shape::Rect{square.x - 0.5, square.y - 0.5, square.width + 1, square.height + 1});
    return;
  }
  Shape::Path path;
  for (const ScreenRect& r : placed.clips) {
    const double x0 = r.x - 0.5, y0 = r.y - 0.5, x1 = r.x + r.width + 0.5, y1 = r.y + r.height + 0.5;
    // Each rectangle is its own subpath that ends on its first corner, and the path is moved
    // through the chain and back.
    path = std::move(path).move_to(x0, y0).line_to(x1, y0).line_to(x1, y1).line_to(x0, y1).line_to(x0, y0);
  }
  list.clip(std::move(path));
}

// Draws one fill, line or circle layer over every tile; the features drawn.
std::uint64_t draw_tile_layer(DrawList& list, const LayerDrawContext& context, const ScreenRect& view,
                              const expression::ImageNames* images, std::size_t index, const StyleLayer& layer,
                              std::size_t& dashes_left) {
  if (!layer.source || !layer.source_layer) return 0;
  std::uint64_t drawn = 0;
  for (const PlacedTile& placed : context.tiles) {
    // A tile that is not there yet or belongs to another source is passed over.
    if (!placed.tile || placed.source != *layer.source) continue;
    const mvt::TileLayer* tile_layer = placed.tile->layer(*layer.source_layer);
    if (!tile_layer) continue;
    const FeatureIndices matching = placed.tile->matching_features(index, layer, *tile_layer);
    if (!matching || matching->empty()) continue;
    const double scale = placed.size / static_cast<double>(std::max(tile_layer->extent, std::uint32_t{1}));
    // Tested before save, so a tile out of view adds nothing to the list. A tile without clips is
    // skipped here too.
    if (std::ranges::none_of(placed.clips, [&](const ScreenRect& clip) { return rects_overlap(clip, view); }))
      continue;
    list.save();
    clip_to_tile(list, placed);
    const TilePainter painter{list, context, view, images, placed, scale, dashes_left};
    // The indices ascend, so later features cover earlier ones; query_features walks the same list
    // backwards to match.
    for (std::size_t i : *matching) {
      const mvt::TileFeature& feature = tile_layer->features[i];
      bool counted = false;
      if (const auto* p = layer.kind.get<style::FillProperties>()) counted = painter.fill(*p, feature);
      else if (const auto* p = layer.kind.get<style::LineProperties>()) counted = painter.line(*p, feature);
      else if (const auto* p = layer.kind.get<style::CircleProperties>()) counted = painter.circle(*p, feature);
      // Counted per tile, so a feature that spans two tiles can count twice.
      drawn += counted ? 1 : 0;
    }
    list.restore();
  }
  return drawn;
}

}  // namespace

bool layer_passes(const StyleLayer& layer, LayerPass pass, double zoom) {
  const bool symbol = layer.kind.kind() == LayerType::Kind::Symbol;
  // The Tiles pass takes every kind but symbols, background included, so Tiles and Labels together
  // cover what All does.
  const bool kind_taken = pass == LayerPass::All || (pass == LayerPass::Tiles && !symbol) ||
                          (pass == LayerPass::Background && layer.kind.kind() == LayerType::Kind::Background) ||
                          (pass == LayerPass::Labels && symbol);
  // With minzoom 5 and maxzoom 8, zooms 5 and 7.9 pass and 8 does not, so two layers that meet at
  // 8 are not both drawn there.
  return kind_taken && layer.visible && layer.minzoom <= zoom && zoom < layer.maxzoom;
}

// The font style is ignored: weight and slant do not change the estimate.
orv_spec::TextMetrics estimate_metrics(std::string_view text, double size, const orv_spec::FontStyle&) {
  return orv_spec::estimate_text_metrics(text, size);
}

Stats draw_style_layers(DrawList& list, const LayerDrawContext& context) {
  Stats stats;
  const ScreenRect view{0, 0, context.camera.width, context.camera.height};
  // Points into the sprite sheet that the context holds, so that sheet must stay alive throughout
  // the drawing.
  const expression::ImageNames* images = context.sprite ? &context.sprite->index.names() : nullptr;
  symbol::CollisionGrid grid(view, 64.0);
  // One allowance for the whole drawing, passed by reference through all layers and tiles, so what
  // one line spends is gone for the rest.
  std::size_t dashes_left = kMaxDashesPerDrawing;
  list.save();
  list.clip(Shape::Rect{view.x, view.y, view.width, view.height});
  if (!context.style) {
    list.restore();
    return stats;
  }
  const auto& layers = context.style->layers;
  const double zoom = context.camera.zoom;
  const bool labels = context.pass == LayerPass::All || context.pass == LayerPass::Labels;
  // Placement for all symbol layers has to finish before the loop below, because drawing runs
  // bottom up while room is claimed top down. Both use layer_passes, so they agree on which layers
  // take part.
  if (labels && context.symbols.place) {
    // The topmost layer claims room in the grid first.
    for (std::size_t i = layers.size(); i-- > 0;)
      if (layers[i].kind.kind() == LayerType::Kind::Symbol && layer_passes(layers[i], context.pass, zoom))
        context.symbols.place(i, layers[i], grid, stats);
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const StyleLayer& layer = layers[i];
    if (!layer_passes(layer, context.pass, zoom)) continue;
    switch (layer.kind.kind()) {
      case LayerType::Kind::Background: {
        EvaluationContext ctx;
        ctx.zoom = zoom;
        ctx.available_images = images;
        const auto* p = layer.kind.get<style::BackgroundProperties>();
        fill(list, Shape::Rect{view.x, view.y, view.width, view.height},
             color_with_opacity(p->background_color, p->background_opacity, ctx));
        ++stats.layers;
        break;
      }
      case LayerType::Kind::Fill:
      case LayerType::Kind::Line:
      case LayerType::Kind::Circle: {
        // i is the layer's position in the whole style, the key under which the tiles cache their
        // filters; it must not be a count of the layers that passed.
        const std::uint64_t drawn = draw_tile_layer(list, context, view, images, i, layer, dashes_left);
        stats.features += drawn;
        // A layer counts only if at least one of its features was drawn, whereas a background
        // counts whenever it is reached.
        stats.layers += drawn > 0 ? 1 : 0;
        break;
      }
      case LayerType::Kind::Symbol:
        // Without a draw callback symbol layers are left out and not counted.
        if (context.symbols.draw && context.symbols.draw(i, list)) ++stats.layers;
        break;
      case LayerType::Kind::Other: break;
    }
  }
  list.restore();
  return stats;
}

}  // namespace orv_piece_map::render
