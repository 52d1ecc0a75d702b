/*
 * Lays out the texts and icons of one style layer over one tile. The layer-wide settings are
 * evaluated once; then each matching feature is projected, given a text and an icon, and repeated
 * as one instance per anchor found on its geometry. Two allowances, label text bytes and anchor
 * search steps, are shared by the features of the tile and only shrink, so earlier features are
 * served first. symbol_instances hands this work to the tile as a callback, under a key of layer,
 * rounded zoom and sprite readiness.
 */
#include "orv/piece_map/symbol/symbol_layout.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "../expression/unicode.hpp"
#include "orv/piece_map/render/draw_ops.hpp"
#include "orv/piece_map/symbol/label_anchors.hpp"
#include "orv/piece_map/symbol/wrap_text.hpp"

namespace orv_piece_map::symbol {
namespace {

using expression::EvaluationContext;
using mvt::GeometryType;
using style::SymbolProperties;

constexpr double kDegrees = std::numbers::pi / 180;
// Lines are clipped to the tile square grown by this much before anchors are
// sought along them; a label anchored further out belongs to another tile.
constexpr double kLineClipBuffer = 64.0;

Rgba with_opacity(const expression::Color& c, double opacity) {
  // Only the alpha is scaled. A NaN opacity makes the color fully transparent, and 1.7 counts as
  // 1.
  const double o = std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0);
  return {c.r, c.g, c.b, c.a * o};
}

// The shift of a block of w × h that an anchor text ("top-left", ...) asks for.
std::array<double, 2> anchor_shift(std::string_view anchor, double w, double h) {
  // "top-left" moves a block of 100 × 20 by (50, 10), so that its corner rather than its centre
  // meets the anchor. A text with none of the four words gives no shift.
  const auto has = [&](std::string_view word) { return anchor.find(word) != std::string_view::npos; };
  const double dx = has("left") ? w / 2 : has("right") ? -w / 2 : 0;
  const double dy = has("top") ? h / 2 : has("bottom") ? -h / 2 : 0;
  return {dx, dy};
}

// Offsets with fewer than two entries read as 0 for the rest.
double nth(const std::vector<double>& values, std::size_t i) { return i < values.size() ? values[i] : 0.0; }

// Settings evaluated before the context has a feature, and shared by all features of the layer.
// `p` is a reference, so the style layer must outlive this.
struct Layer {
  const SymbolProperties& p;
  std::string placement;
  bool line_placement;
  double spacing, max_angle, padding;
  bool text_line_aligned;
  // Filled and read by position: allow overlap, ignore placement and optional for the text, then
  // the same three for the icon. A change of order must be made at both ends.
  bool flags[6];
};

// `text_bytes`: what the layout may still measure and keep; the text and
// its lines are charged once here. Once a text does not fit, no more are
// evaluated.
std::optional<TextLabel> text_of(const Layer& layer, const EvaluationContext& ctx,
                                 const render::TextMeasurer& measurer, std::size_t& text_bytes) {
  const SymbolProperties& p = layer.p;
  if (text_bytes == 0) return std::nullopt;
  std::string t(expression::unicode::trim(p.text_field.evaluate_text(ctx)));
  const std::string transform = p.text_transform.evaluate_string(ctx);
  if (transform == "uppercase") t = expression::unicode::to_upper(t);
  else if (transform == "lowercase") t = expression::unicode::to_lower(t);
  // Measured after the case change, which can alter the byte count. With 10 bytes left, a text of
  // 12 sets the allowance to 0, and a text of 3 after it is not laid out either.
  if (t.size() > text_bytes) text_bytes = 0;
  if (t.empty() || text_bytes == 0) return std::nullopt;
  text_bytes -= t.size();
  TextLabel label;
  // fmax: a NaN (0/0 in a feature's numbers) takes the floor instead of
  // making every box NaN, which no placement test would ever pass.
  label.size = std::fmax(p.text_size.evaluate_number(ctx), 1.0);
  const auto fonts = p.text_font.evaluate_string_array(ctx);
  label.font = render::font_from_name(fonts.empty() ? std::nullopt : std::optional<std::string_view>(fonts[0]));
  const auto width = [&](std::string_view text) { return measurer(text, label.size, label.font).layout_width; };
  // Text along a line is never wrapped. Otherwise the maximum width counts in text sizes: 10 at
  // size 16 wraps at 160.
  label.lines = layer.line_placement
                    ? std::vector<std::string>{t}
                    : wrap_text(t, p.text_max_width.evaluate_number(ctx) * label.size, width);
  // The subtraction below and lines[0] both need at least one line.
  if (label.lines.empty()) return std::nullopt;
  // A text of many short words keeps and draws far more than its bytes.
  const std::size_t lines = (label.lines.size() - 1) * kLabelLineBytes;
  if (lines > text_bytes) {
    text_bytes = 0;
    return std::nullopt;
  }
  text_bytes -= lines;
  double measured = measurer(label.lines[0], label.size, label.font).layout_height;
  if (std::isnan(measured)) measured = label.size;
  // The style's factor is relative to 1.2: a factor of 1.2 with a measured height of 18 at size 16
  // gives 18. A measured height below the text size is raised to it, and a NaN factor becomes 0.5.
  // The first line's height serves for all lines.
  label.line_height = std::fmax(p.text_line_height.evaluate_number(ctx), 0.5) * std::max(measured, label.size) / 1.2;
  for (const std::string& line : label.lines) {
    const double w = width(line);
    if (!std::isnan(w)) label.block_width = std::max(label.block_width, w);
  }
  label.block_height = static_cast<double>(label.lines.size()) * label.line_height;
  const auto shift = anchor_shift(p.text_anchor.evaluate_string(ctx), label.block_width, label.block_height);
  const auto offset = p.text_offset.evaluate_number_array(ctx);
  // The style's offset counts in text sizes, so [0, 1.5] at size 16 adds 24 to y, on top of the
  // anchor's shift.
  label.offset = {nth(offset, 0) * label.size + shift[0], nth(offset, 1) * label.size + shift[1]};
  const double opacity = p.text_opacity.evaluate_number(ctx);
  label.color = with_opacity(p.text_color.evaluate_color(ctx), opacity);
  label.halo_color = with_opacity(p.text_halo_color.evaluate_color(ctx), opacity);
  label.halo_width = std::clamp(p.text_halo_width.evaluate_number(ctx), 0.0, label.size * 0.25);
  // Clamping lets a NaN through, so it is replaced afterwards.
  if (std::isnan(label.halo_width)) label.halo_width = 0;
  label.padding = layer.padding;
  label.line_aligned = layer.text_line_aligned;
  return label;
}

// The price of one further copy of a label. It needs at least one line, as text_of ensures, or the
// unsigned subtraction would wrap round.
std::size_t bytes_of(const TextLabel& text) {
  std::size_t n = (text.lines.size() - 1) * kLabelLineBytes;
  for (const std::string& line : text.lines) n += line.size();
  return n;
}

std::optional<IconLabel> icon_of(const Layer& layer, const EvaluationContext& ctx, const render::SpriteSheet* sprite) {
  const SymbolProperties& p = layer.p;
  const auto name = p.icon_image.evaluate_image_name(ctx);
  if (!name || !sprite || sprite->index.size() == 0) return std::nullopt;
  const auto image = sprite->index.get(*name);
  if (!image) return std::nullopt;
  const double z = std::max(p.icon_size.evaluate_number(ctx), 0.0);
  IconLabel icon;
  // The pixel ratio turns sheet pixels into layout units: an image 64 wide at ratio 2 and icon
  // size 1.5 becomes 48 wide.
  icon.size = {z * image->width / image->pixel_ratio, z * image->height / image->pixel_ratio};
  // Negated so that NaN is dropped along with zero: the std::max above keeps a NaN passed as its
  // first argument.
  if (!(icon.size[0] > 0) || !(icon.size[1] > 0)) return std::nullopt;
  const auto shift = anchor_shift(p.icon_anchor.evaluate_string(ctx), icon.size[0], icon.size[1]);
  const auto offset = p.icon_offset.evaluate_number_array(ctx);
  // Unlike the text's offset, this one is scaled by the icon size factor alone.
  icon.offset = {shift[0] + nth(offset, 0) * z, shift[1] + nth(offset, 1) * z};
  icon.rotation = p.icon_rotate.evaluate_number(ctx) * kDegrees;
  icon.opacity = p.icon_opacity.evaluate_number(ctx);
  icon.padding = std::fmax(p.icon_padding.evaluate_number(ctx), 0.0);
  icon.line_aligned = layer.line_placement && p.icon_rotation_alignment.evaluate_string(ctx) != "viewport";
  icon.source = {image->x, image->y, image->width, image->height};
  return icon;
}

// The parts of a line inside the rectangle [lo, hi]², each a line of its own.
std::vector<Line> clip_line(const Line& line, double lo, double hi) {
  std::vector<Line> out;
  Line current;
  const auto flush = [&] {
    // A lone point is no line and is dropped. After the move the vector's content is unspecified,
    // so the clear below is needed before it is filled again.
    if (current.size() >= 2) out.push_back(std::move(current));
    current.clear();
  };
  for (std::size_t i = 1; i < line.size(); ++i) {
    ScreenPoint a = line[i - 1], b = line[i];
    // Liang–Barsky: the parameter range of the segment inside the square.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    bool inside = true;
    // Each pair stands for one side of the square, and t is on its inner side where t * p <= q.
    // From (-10, 5) to (30, 5) in [0, 20]², the left side gives t0 = 10/40 = 0.25 and the right
    // side t1 = 30/40 = 0.75, which leaves the part from x = 0 to x = 20.
    for (const auto& [p, q] : {std::pair{-dx, a.x - lo}, {dx, hi - a.x}, {-dy, a.y - lo}, {dy, hi - a.y}}) {
      // The segment runs parallel to this side, so q alone decides and the division by zero is
      // avoided.
      if (p == 0) {
        if (!(q >= 0)) inside = false;
        continue;
      }
      const double r = q / p;
      if (p < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
    }
    if (!inside || !(t0 <= t1)) {
      flush();
      continue;
    }
    // An end inside the square is taken as it is: a + (b - a) need not give
    // b back, and the next segment must find the line unbroken.
    const ScreenPoint from = t0 > 0 ? ScreenPoint{a.x + dx * t0, a.y + dy * t0} : a;
    const ScreenPoint to = t1 < 1 ? ScreenPoint{a.x + dx * t1, a.y + dy * t1} : b;
    // An exact comparison: the piece goes on only if this segment starts at the very point where
    // the last one ended.
    if (current.empty() || current.back() != from) {
      flush();
      current.push_back(from);
    }
    current.push_back(to);
    // The line left the square inside this segment, so a later return starts a new piece.
    if (t1 < 1) flush();
  }
  flush();
  return out;
}

double box_centre(double a, double b) {
  // The sum of two huge values could overflow to infinity, so these are halved first. Other values
  // are summed first, since halving tiny ones could lose their last bit.
  return (std::abs(a) > DBL_MAX / 2 || std::abs(b) > DBL_MAX / 2) ? a / 2 + b / 2 : (a + b) / 2;
}

// `keep_upright`: the label has a text that turns with the line, which must
// not read upside down. Otherwise the anchors keep the line's direction for
// the icon.
std::vector<Anchor> anchors_of(const Layer& layer, GeometryType type, const std::vector<Line>& rings,
                               double label_length, double tile_size, bool keep_upright, SearchBudget& tile_budget) {
  std::vector<Anchor> out;
  if (type == GeometryType::Point) {
    for (const Line& ring : rings)
      if (!ring.empty()) out.push_back({ring[0].x, ring[0].y, 0});
  } else if (layer.line_placement) {
    std::vector<Line> clipped;
    for (const Line& ring : rings)
      for (Line& piece : clip_line(ring, -kLineClipBuffer, tile_size + kLineClipBuffer))
        clipped.push_back(std::move(piece));
    // A feature may spend up to its own limit or what the tile has left, whichever is less. What
    // it used is taken off the tile's budget below: a feature that spends 120 steps leaves the
    // tile 120 fewer. "line-center" spends none, as label_anchors does not pass the budget on for
    // it.
    SearchBudget budget{std::min(tile_budget.steps, kAnchorSearchStepsPerFeature)};
    const std::uint64_t granted = budget.steps;
    out = label_anchors(clipped, layer.placement, label_length, layer.max_angle, layer.spacing, kMaxAnchorsPerFeature,
                        keep_upright, &budget);
    tile_budget.steps -= granted - budget.steps;
  } else if (type == GeometryType::Polygon) {
    // A polygon gets one anchor, the centre of the largest bounding box among its rings. Starting
    // below zero lets a box of no area win when there is nothing larger; of equal boxes the first
    // stays.
    double best_area = -1;
    for (const Line& ring : rings) {
      double x0 = DBL_MAX, y0 = DBL_MAX, x1 = -DBL_MAX, y1 = -DBL_MAX;
      for (const ScreenPoint& p : ring) {
        if (!std::isnan(p.x)) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        if (!std::isnan(p.y)) y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      // An empty ring, or one whose x or y values are all NaN, leaves the starting bounds crossed
      // and has no centre.
      if (x0 > x1 || y0 > y1) continue;
      const double area = (x1 - x0) * (y1 - y0);
      if (area > best_area) {
        best_area = area;
        out.assign(1, {box_centre(x0, x1), box_centre(y0, y1), 0});
      }
    }
  } else {
    // A label length of 0 and an unlimited angle leave no reason to refuse a bend, so a line with
    // any length gives its midpoint. The angle is set to 0, as the label does not follow the line
    // here.
    for (const Line& ring : rings)
      if (auto anchor = line_center_anchor(ring, 0, DBL_MAX)) out.push_back({anchor->x, anchor->y, 0});
  }
  // The line search stops at this limit by itself; points and line midpoints are cut here.
  if (out.size() > kMaxAnchorsPerFeature) out.resize(kMaxAnchorsPerFeature);
  return out;
}

}  // namespace

std::uint32_t symbol_zoom_key(double zoom) {
  // Zoom counts in quarter steps: 14.3 gives 57.2 and so key 57, which 14.25 shares. Negative and
  // NaN zooms give 0.
  const double key = std::round((zoom > 0 ? zoom : 0.0) * 4);
  // The bound is tested in double because casting a value outside the integer's range is
  // undefined.
  return key >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(key);
}

std::vector<SymbolInstance> build_symbol_instances(const SymbolLayoutInput& input) {
  std::vector<SymbolInstance> out;
  const auto* p = input.layer.kind.get<SymbolProperties>();
  if (!p) return out;
  EvaluationContext ctx;
  ctx.zoom = input.zoom;
  ctx.available_images = input.image_names;
  std::string placement = p->symbol_placement.evaluate_string(ctx);
  const bool line_placement = placement == "line" || placement == "line-center";
  const Layer layer{*p,
                    std::move(placement),
                    line_placement,
                    p->symbol_spacing.evaluate_number(ctx),
                    p->text_max_angle.evaluate_number(ctx) * kDegrees,
                    std::fmax(p->text_padding.evaluate_number(ctx), 0.0),
                    line_placement && p->text_rotation_alignment.evaluate_string(ctx) != "viewport",
                    {p->text_allow_overlap.evaluate_bool(ctx), p->text_ignore_placement.evaluate_bool(ctx),
                     p->text_optional.evaluate_bool(ctx), p->icon_allow_overlap.evaluate_bool(ctx),
                     p->icon_ignore_placement.evaluate_bool(ctx), p->icon_optional.evaluate_bool(ctx)}};
  const render::FeatureIndices matching =
      input.tile.matching_features(input.layer_index, input.layer, input.tile_layer);
  if (!matching) return out;
  const double tile_size = static_cast<double>(input.tile_layer.extent) * input.scale;
  SearchBudget search{kAnchorSearchStepsPerTile};
  std::size_t text_bytes = kMaxLabelTextBytesPerTile;
  for (std::size_t index : *matching) {
    const mvt::TileFeature& feature = input.tile_layer.features[index];
    const render::ScreenRings rings =
        render::project_feature(feature, 0, 0, input.scale, feature.type == GeometryType::Polygon);
    if (rings.empty()) continue;
    // Evaluations from here on see this feature, so this must come before the text, icon and sort
    // key.
    ctx.feature = &feature;
    std::optional<TextLabel> text = text_of(layer, ctx, input.measurer, text_bytes);
    std::optional<IconLabel> icon = icon_of(layer, ctx, input.sprite);
    if (!text && !icon) continue;
    // A line must have room for the wider of the two: a text of 80 with an icon of 24 asks for 80.
    const double label_length = std::max(text ? text->block_width : 0.0, icon ? icon->size[0] : 0.0);
    const expression::ExprValue key = p->symbol_sort_key.evaluate_value(ctx);
    // A key that is not a number leaves the instance without one rather than dropping it.
    const std::optional<double> sort_key = key.as_number() ? std::optional(*key.as_number()) : std::nullopt;
    const bool keep_upright = text && text->line_aligned;
    // Labels with an icon alone cost 0, so they go on even when no text bytes are left.
    const std::size_t copy = text ? bytes_of(*text) : 0;
    bool first = true;
    for (const Anchor& anchor :
         anchors_of(layer, feature.type, rings.rings, label_length, tile_size, keep_upright, search)) {
      // Each further copy of the text is charged too.
      if (!first && copy > text_bytes) {
        // Ends this feature's copies and makes text_of refuse the texts of later features.
        // Instances already added stay, and later icons are still laid out.
        text_bytes = 0;
        break;
      }
      // The first copy was paid for in text_of.
      if (!first) text_bytes -= copy;
      first = false;
      // Anchors were found in scaled units and are stored unscaled: 512 at scale 2 becomes 256.
      // Text and icon are copied, as further anchors need them again.
      SymbolInstance instance{sort_key, text, icon, {anchor.x / input.scale, anchor.y / input.scale}, anchor.angle};
      instance.text_allow_overlap = layer.flags[0], instance.text_ignore_placement = layer.flags[1];
      instance.text_optional = layer.flags[2], instance.icon_allow_overlap = layer.flags[3];
      instance.icon_ignore_placement = layer.flags[4], instance.icon_optional = layer.flags[5];
      out.push_back(std::move(instance));
    }
  }
  return out;
}

SharedSymbols symbol_instances(const SymbolLayoutInput& input) {
  // The sprite index may arrive after a tile was first laid out.
  const bool with_sprite = input.sprite && input.sprite->index.size() > 0;
  // The callback refers to `input` and must not be run after the caller's object is gone. It lays
  // out at the exact zoom, while the key holds the rounded one.
  return input.tile.symbols(input.layer_index, symbol_zoom_key(input.zoom), with_sprite,
                            [&] { return build_symbol_instances(input); });
}

}  // namespace orv_piece_map::symbol
