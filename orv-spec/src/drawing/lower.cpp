// Lowering drawing items into command records and texts, in one pass.

#include <algorithm>
#include <cmath>

#include "orv/geometry/decimal.hpp"
#include "orv/spec/color/packed_color.hpp"
#include "orv/spec/drawing/draw_commands.hpp"

namespace orv_spec {
namespace {

// All 32 bits set, a value that a double holds exactly.
constexpr double kOpaqueWhitePacked = 4294967295.0;

// Builds two parallel outputs: a flat run of numeric records and a list of strings. Records hold
// no index into the strings, so the two can be paired by order alone, and each record kind that
// carries text must push exactly one string, even an empty one. Gradient, stroke style, font and
// instance records go out before the record they apply to.
class Lowering {
 public:
  explicit Lowering(std::size_t item_count) : palette_(theme_palette()) {
    // Room for one record per item, as a first estimate: a stroke with a gradient and its own
    // style takes three, so the vector may still grow.
    out_.commands.reserve(item_count * kCommandFields);
  }

  // Moves the result out, so the object is spent after this call; hence it can be called on an
  // rvalue only.
  DrawCommands finish() && { return std::move(out_); }

  void lower(const DrawItem& item) {
    std::visit([this](const auto& variant) { lower_item(variant); }, item.value);
  }

 private:
  enum class Mode { Fill, Stroke };

  // Appends nine doubles, the op and eight arguments, with omitted ones as 0. The fixed width lets
  // the op of record n sit at index 9 * n, so it must stay in step with kCommandFields.
  void emit(DrawOp op, double a1 = 0, double a2 = 0, double a3 = 0, double a4 = 0, double a5 = 0,
            double a6 = 0, double a7 = 0, double a8 = 0) {
    out_.commands.insert(out_.commands.end(),
                         {static_cast<double>(op), a1, a2, a3, a4, a5, a6, a7, a8});
  }
  // Fill the string through the returned reference before the next push, which may move the stored
  // strings.
  std::string& push_text() { return out_.strings.emplace_back(); }

  void lower_item(const DrawItem::Fill& fill) {
    // Must come before the shape: a gradient paint emits its own record and pushes its stops,
    // which have to precede a polygon's or path's text.
    double color = lower_paint(fill.paint);
    shape_command(fill.shape, Mode::Fill, 0, color);
  }

  void lower_item(const DrawItem::Stroke& stroke) {
    // For a dashed, gradient-painted polygon the records are StrokeStyle, Gradient, StrokePolygon,
    // and the strings are dashes, stops, points in the same order.
    lower_stroke_style(stroke.style);
    double color = lower_paint(stroke.paint);
    shape_command(stroke.shape, Mode::Stroke, stroke.style.width, color);
  }

  void lower_item(const DrawItem::Text& text) {
    if (text.italic || text.family || text.weight != kWeightUnset) {
      emit(DrawOp::Font, weight_number(text.weight), text.italic ? 1 : 0);
      // Pushed whenever a Font record is emitted; with only italic or weight set it stays empty
      // and keeps later strings in step.
      std::string& family = push_text();
      if (text.family) {
        family = *text.family;
        // The family travels inside a list that these characters separate.
        std::replace(family.begin(), family.end(), '\x1E', ' ');
        std::replace(family.begin(), family.end(), '\x1F', ' ');
      }
    }
    // Packs both alignments into one argument: horizontal 2 and vertical 1 give 9. Taking them
    // apart again needs vertical to stay within 0 to 3.
    double alignment = static_cast<double>(text.horizontal) * 4 + static_cast<double>(text.vertical);
    emit(DrawOp::Text, text.x, text.y, 0, 0, text.size, alignment, 0, pack_color(text.color));
    push_text() = text.text;
  }

  void lower_item(const DrawItem::Instanced& instanced) {
    const auto& offsets = instanced.offsets;
    if (offsets.empty()) return;  // nothing to draw, so not even its gradient
    double color = lower_paint(instanced.paint);
    // The true count goes first because the offset records are padded with zeros: six offsets make
    // two records, the second with two real pairs and two of zeros that only the count tells apart
    // from an offset of (0, 0).
    emit(DrawOp::InstanceCount, static_cast<double>(offsets.size()));
    for (std::size_t i = 0; i < offsets.size(); i += 4) {
      double pairs[8] = {};
      for (std::size_t j = 0; j < 4 && i + j < offsets.size(); ++j) {
        pairs[2 * j] = offsets[i + j].x;
        pairs[2 * j + 1] = offsets[i + j].y;
      }
      emit(DrawOp::InstanceOffsets, pairs[0], pairs[1], pairs[2], pairs[3], pairs[4], pairs[5],
           pairs[6], pairs[7]);
    }
    // The shape is recorded once after its offsets, however many instances there are.
    if (instanced.stroke) {
      lower_stroke_style(*instanced.stroke);
      shape_command(instanced.shape, Mode::Stroke, instanced.stroke->width, color);
    } else {
      shape_command(instanced.shape, Mode::Fill, 0, color);
    }
  }

  void lower_item(const DrawItem::Image& image) {
    // Emitted only when part of the image is selected, and ahead of the Image record it belongs
    // to.
    if (const auto& s = image.source) emit(DrawOp::ImageSource, s->x, s->y, s->width, s->height);
    const auto& d = image.destination;
    emit(DrawOp::Image, d.x, d.y, d.width, d.height, static_cast<double>(image.image_id),
         image.opacity);
  }

  // The sixth argument holds the clip kind and decides how to read the rest: a box for the simple
  // kinds, a geometry key for polygons and paths. The fifth is the radius of a rounded rectangle
  // or the even-odd flag of a path.
  void lower_item(const DrawItem::Clip& clip) {
    const Shape& shape = clip.shape;
    auto kind = [](ClipKind k) { return static_cast<double>(k); };
    if (const auto* s = std::get_if<Shape::Rect>(&shape.value)) {
      emit(DrawOp::PushClip, s->x, s->y, s->width, s->height, 0, kind(ClipKind::Rect));
    } else if (const auto* s = std::get_if<Shape::RoundedRect>(&shape.value)) {
      emit(DrawOp::PushClip, s->x, s->y, s->width, s->height, s->radius, kind(ClipKind::RoundedRect));
    } else if (const auto* s = std::get_if<Shape::Ellipse>(&shape.value)) {
      emit(DrawOp::PushClip, s->x, s->y, s->width, s->height, 0, kind(ClipKind::Ellipse));
    } else if (const auto* s = std::get_if<Shape::Polygon>(&shape.value)) {
      // The text is pushed before the record here and after it in shape_command. Both work, as the
      // lists are separate and only the order within each counts.
      append_points_text(push_text(), s->points);
      emit(DrawOp::PushClip, geometry_key(shape), 0, 0, 0, 0, kind(ClipKind::Polygon));
    } else if (const auto* s = std::get_if<Shape::Path>(&shape.value)) {
      append_path_text(push_text(), s->elements);
      emit(DrawOp::PushClip, geometry_key(shape), 0, 0, 0, s->even_odd ? 1 : 0, kind(ClipKind::Path));
    } else {
      // Arcs and lines enclose no area of their own: clip to their bounds.
      auto b = shape_bounds(shape);
      emit(DrawOp::PushClip, b.x, b.y, b.width, b.height, 0, kind(ClipKind::Rect));
    }
  }

  void lower_item(const DrawItem::Shadow& shadow) {
    if (!shadow.shadow) {
      // The absence of a shadow is recorded too, as a record whose arguments are all 0.
      emit(DrawOp::Shadow);
      return;
    }
    const auto& s = *shadow.shadow;
    // NaN needs its own test, because std::max(NaN, 0.0) returns its first argument. Negative
    // blurs become 0.
    double blur = std::isnan(s.blur) ? 0 : std::max(s.blur, 0.0);
    emit(DrawOp::Shadow, s.dx, s.dy, blur, 0, 0, 0, 0, pack_color(s.color.resolve(palette_)));
  }

  void lower_item(const DrawItem::Blend& blend) { emit(DrawOp::Blend, blend.mode); }
  void lower_item(const DrawItem::Save&) { emit(DrawOp::Save); }
  void lower_item(const DrawItem::Restore&) { emit(DrawOp::Restore); }
  void lower_item(const DrawItem::Transform& t) {
    const auto& m = t.matrix;
    emit(DrawOp::ConcatTransform, m.a, m.b, m.c, m.d, m.e, m.f);
  }

  // Returns the packed colour of the shape command: the solid colour, or
  // opaque white under a gradient, which the painter uses instead.
  double lower_paint(const Paint& paint) {
    if (const ColorRef* color = paint.solid()) return pack_color(color->resolve(palette_));
    auto gradient = [&](GradientKind kind, const std::vector<GradientStop>& stops, double p1,
                        double p2, double p3, double p4) {
      // The meaning of the first four arguments depends on the kind in the sixth: two points for
      // linear, centre and radius for radial, centre and angle for conic. The fifth counts the
      // stops in the text.
      emit(DrawOp::Gradient, p1, p2, p3, p4, static_cast<double>(stops.size()),
           static_cast<double>(kind));
      append_gradient_stops_text(push_text(), stops, palette_);
    };
    if (const auto* g = std::get_if<LinearGradient>(&paint.value)) {
      gradient(GradientKind::Linear, g->stops, g->start.x, g->start.y, g->end.x, g->end.y);
    } else if (const auto* g = std::get_if<RadialGradient>(&paint.value)) {
      gradient(GradientKind::Radial, g->stops, g->center.x, g->center.y, g->radius, 0);
    } else if (const auto* g = std::get_if<ConicGradient>(&paint.value)) {
      gradient(GradientKind::Conic, g->stops, g->center.x, g->center.y, g->angle, 0);
    }
    return kOpaqueWhitePacked;
  }

  // The dash offset is left out of the test, since without dashes there is nothing for it to
  // shift.
  void lower_stroke_style(const StrokeStyle& style) {
    // The painter's defaults need no record.
    if (style.cap == LineCap::Butt && style.join == LineJoin::Miter && style.dashes.empty() &&
        style.miter_limit == 10) {
      return;
    }
    emit(DrawOp::StrokeStyle, static_cast<double>(style.cap), static_cast<double>(style.join),
         style.miter_limit, style.dash_offset, static_cast<double>(style.dashes.size()));
    // Pushed even when there are no dashes, for example when only the cap differs, because the
    // record always counts on one string.
    std::string& dashes = push_text();
    for (std::size_t i = 0; i < style.dashes.size(); ++i) {
      if (i) dashes += ' ';
      orv_geometry::append_plain_decimal(dashes, style.dashes[i]);
    }
  }

  // Every shape record has the stroke width in the seventh argument and the colour in the eighth.
  // Arcs and lines have a stroke op only, whatever the mode.
  void shape_command(const Shape& shape, Mode mode, double width, double color) {
    bool stroke = mode == Mode::Stroke;
    auto pick = [stroke](DrawOp fill_op, DrawOp stroke_op) { return stroke ? stroke_op : fill_op; };
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, Shape::Rect>) {
            emit(pick(DrawOp::FillRect, DrawOp::StrokeRect), s.x, s.y, s.width, s.height, 0, 0,
                 width, color);
          } else if constexpr (std::is_same_v<S, Shape::RoundedRect>) {
            emit(pick(DrawOp::FillRoundedRect, DrawOp::StrokeRoundedRect), s.x, s.y, s.width,
                 s.height, s.radius, 0, width, color);
          } else if constexpr (std::is_same_v<S, Shape::Ellipse>) {
            emit(pick(DrawOp::FillEllipse, DrawOp::StrokeEllipse), s.x, s.y, s.width, s.height, 0,
                 0, width, color);
          } else if constexpr (std::is_same_v<S, Shape::Arc>) {
            emit(DrawOp::StrokeArc, s.x, s.y, s.width, s.height, s.start, s.sweep, width, color);
          } else if constexpr (std::is_same_v<S, Shape::Line>) {
            emit(DrawOp::StrokeLine, s.x1, s.y1, s.x2, s.y2, 0, 0, width, color);
          } else if constexpr (std::is_same_v<S, Shape::Polygon>) {
            emit(pick(DrawOp::FillPolygon, DrawOp::StrokePolygon), geometry_key(shape), 0, 0, 0, 0,
                 0, width, color);
            append_points_text(push_text(), s.points);
          } else {
            // The final branch takes whatever type is left, which is Path. The even-odd flag is
            // the sixth argument here, but the fifth in a clip record.
            emit(pick(DrawOp::FillPath, DrawOp::StrokePath), geometry_key(shape), 0, 0, 0, 0,
                 s.even_odd ? 1 : 0, width, color);
            append_path_text(push_text(), s.elements);
          }
        },
        shape.value);
  }

  // Obtained once per lowering and used for every colour reference in the batch.
  ThemePalette palette_;
  DrawCommands out_;
};

}  // namespace

// Items are lowered strictly in the order given, since state such as Save, Restore, clips and
// transforms applies by position.
DrawCommands lower_draw_commands(std::span<const DrawItem> items) {
  Lowering lowering(items.size());
  for (const DrawItem& item : items) lowering.lower(item);
  return std::move(lowering).finish();
}

}  // namespace orv_spec
