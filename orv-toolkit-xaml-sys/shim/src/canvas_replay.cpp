#include "canvas_replay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <stdexcept>

#include "canvas_bitmap_cache.hpp"
#include "canvas_figures.hpp"
#include "canvas_gradient_fill.hpp"
#include "canvas_records.hpp"
#include "canvas_shapes.hpp"
#include "canvas_texts.hpp"
#include "conic_sweep.hpp"
#include "font_sources.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/blur.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using Matrix = cairo_matrix_t;
using canvas_record::Geometry;
using canvas_record::Record;
using canvas_record::consumes_text, canvas_record::finite, canvas_record::is_stroke, canvas_record::shape_of;
using canvas_record::to_i32, canvas_record::to_i64, canvas_record::to_u32, canvas_record::to_u64;
using enum canvas_record::Op;

// A packed 0xAARRGGBB colour as Cairo's four components.
struct Rgba {
  double r, g, b, a;
};
Rgba rgba_of(std::uint32_t argb) {
  return {(argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0, (argb & 0xFF) / 255.0, (argb >> 24) / 255.0};
}

void set_color(cairo_t* cr, std::uint32_t argb) {
  const Rgba c = rgba_of(argb);
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Cairo's stroker walks and builds every dash, in time and memory, so a
// pattern far finer than its path would stall the paint: a stroke that
// would take more dashes than this (a one-pixel pattern along 100 000
// pixels) is drawn solid, as such a pattern reads from afar.
constexpr double kMaxDashes = 100000;
// How far Cairo lets a stroke stray from the path on the device (its default).
constexpr double kCairoTolerance = 0.1;

struct StrokeStyle {
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double miter_limit = 10;
  double dash_offset = 0;
  std::vector<double> dashes;
};

struct Clip {
  Figures geometry;
  Matrix transform;
};

struct Saved {
  Matrix transform;
  std::size_t clips;
  std::uint32_t shadow_color;
  float shadow_dx, shadow_dy, shadow_blur;
  int blend;
};

// Modes 1 to 5 blend as the W3C compositing formulas, 6 adds, 7 erases.
cairo_operator_t blend_operator(int mode) {
  switch (mode) {
    case 1: return CAIRO_OPERATOR_MULTIPLY;
    case 2: return CAIRO_OPERATOR_SCREEN;
    case 3: return CAIRO_OPERATOR_OVERLAY;
    case 4: return CAIRO_OPERATOR_DARKEN;
    case 5: return CAIRO_OPERATOR_LIGHTEN;
    case 6: return CAIRO_OPERATOR_ADD;
    case 7: return CAIRO_OPERATOR_DEST_OUT;
    default: return CAIRO_OPERATOR_OVER;
  }
}

bool invertible(const Matrix& m) {
  Matrix copy = m;
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.x0) && std::isfinite(m.y0) && cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS;
}

// Whether `m` flattens its user space almost to a line: its narrowest
// scale is under a billionth of its widest (or not a number).
bool flattened(const Matrix& m) {
  const double scale = matrix_scale(m);
  return !(std::abs(m.xx * m.yy - m.xy * m.yx) >= 1e-9 * scale * scale);
}

// Whether any record sets a blend mode other than normal.
bool composes_other_than_over(const CanvasDisplayList& list) {
  for (std::size_t at = 0; at + 9 <= list.commands.size(); at += 9) {
    const std::int32_t mode = to_i32(list.commands[at + 1]);
    if (to_i32(list.commands[at]) == kBlend && mode >= 1 && mode <= 7) return true;
  }
  return false;
}

class Replay {
 public:
  Replay(cairo_t* cr, const CanvasDisplayList& list, float scale) : cr_(cr), list_(list), scale_(scale) {
    cairo_get_matrix(cr, &base_);
    cairo_matrix_init_scale(&transform_, scale, scale);
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  void run() {
    for (std::size_t at = 0; at + 9 <= list_.commands.size(); at += 9) step(Record(list_.commands.data() + at, 9));
    close_clips(0);
  }

 private:
  // The matrix from `m` (in canvas coordinates) to the device.
  Matrix on_device(const Matrix& m) const {
    Matrix device;
    cairo_matrix_multiply(&device, &m, &base_);
    return device;
  }

  // The user space in force, to the device.
  Matrix current_matrix() const {
    Matrix m;
    cairo_get_matrix(cr_, &m);
    return m;
  }

  // Puts `m` (in canvas coordinates) in force; false when it cannot draw.
  bool use(const Matrix& m) {
    if (!invertible(m)) return false;
    const Matrix device = on_device(m);
    cairo_set_matrix(cr_, &device);
    return true;
  }

  std::string_view next_text() {
    return text_cursor_ < list_.texts.size() ? std::string_view(list_.texts[text_cursor_++]) : std::string_view();
  }

  void step(const Record& r) {
    const std::int32_t op = to_i32(r[0]);
    const std::string_view text = consumes_text(op, r) ? next_text() : std::string_view();
    switch (op) {
      case kSave:
        saved_.push_back({transform_, clips_.size(), shadow_color_, shadow_dx_, shadow_dy_, shadow_blur_, blend_});
        return;
      case kRestore:
        if (saved_.empty()) return;
        transform_ = saved_.back().transform;
        close_clips(saved_.back().clips);
        clips_.resize(saved_.back().clips);
        shadow_color_ = saved_.back().shadow_color;
        shadow_dx_ = saved_.back().shadow_dx, shadow_dy_ = saved_.back().shadow_dy;
        shadow_blur_ = saved_.back().shadow_blur;
        blend_ = saved_.back().blend;
        saved_.pop_back();
        return;
      case kTransform: {
        const Matrix record{to_f32(r[1]), to_f32(r[2]), to_f32(r[3]), to_f32(r[4]), to_f32(r[5]), to_f32(r[6])};
        Matrix product;
        cairo_matrix_multiply(&product, &record, &transform_);
        transform_ = product;
        return;
      }
      case kShadow:
        shadow_color_ = std::uint32_t(to_i64(r[8]));
        shadow_dx_ = to_f32(r[1]), shadow_dy_ = to_f32(r[2]);
        shadow_blur_ = std::max(0.0f, to_f32(r[3]));
        return;
      case kBlend: {
        const std::int32_t mode = to_i32(r[1]);
        blend_ = mode >= 0 && mode <= 7 ? mode : 0;
        return;
      }
      case kBeginInstances:
        instances_.clear();
        expected_instances_ = to_u32(r[1]);
        return;
      case kAddInstances:
        for (int k = 1; k + 1 <= 8 && instances_.size() / 2 < expected_instances_; k += 2) {
          instances_.push_back(to_f32(r[k]));
          instances_.push_back(to_f32(r[k + 1]));
        }
        return;
      case kGradient:
        gradient_.set({to_f32(r[1]), to_f32(r[2]), to_f32(r[3]), to_f32(r[4])}, to_i32(r[6]), text);
        return;
      case kStrokeStyle: {
        StrokeStyle style;
        const std::int32_t cap = to_i32(r[1]), join = to_i32(r[2]);
        style.cap = cap == 1 ? CAIRO_LINE_CAP_ROUND : cap == 2 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT;
        style.join = join == 1 ? CAIRO_LINE_JOIN_ROUND : join == 2 ? CAIRO_LINE_JOIN_BEVEL : CAIRO_LINE_JOIN_MITER;
        style.miter_limit = to_f32(r[3]);
        style.dash_offset = to_f32(r[4]);
        for (float d : parse_dash_lengths(text)) style.dashes.push_back(d);
        stroke_style_ = std::move(style);
        return;
      }
      case kFont:
        font_weight_ = to_i32(r[1]);
        font_italic_ = r[2] != 0;
        font_family_ = text;
        return;
      case kSourceRect:
        source_ = {to_f32(r[1]), to_f32(r[2]), to_f32(r[3]), to_f32(r[4])};
        return;
      default:
        draw_record(op, r, text);
        // One-shot modifiers apply to one drawing record only.
        instances_.clear();
        gradient_.clear();
        stroke_style_.reset();
        font_weight_ = 0, font_italic_ = false, font_family_.clear();
        source_.reset();
    }
  }

  void draw_record(std::int32_t op, const Record& r, std::string_view text) {
    std::unique_ptr<orv_ui::TextLayout> layout;
    if (op == kText) {
      const float size = to_f32(r[5]);
      if (!(size > 0) || !std::isfinite(size)) return;
      layout = make_text_layout(text, size, font_weight_, font_italic_, font_family_);
    }
    const Matrix device = on_device(transform_);
    const Geometry geometry = op == kText || op == kImage ? Geometry{} : shape_of(op, r, text, device);
    for_each_instance([&](const Matrix& at) {
      if (op == kClip) {
        if (geometry) clips_.push_back({*geometry, at});
      } else if (op == kText) {
        draw_text(at, *layout, r);
      } else if (op == kImage) {
        draw_image(at, r);
      } else if (geometry) {
        draw_shape(at, op, *geometry, r);
      }
    });
  }

  template <class F>
  void for_each_instance(F draw) {
    if (instances_.empty()) return draw(transform_);
    for (std::size_t i = 0; i + 1 < instances_.size(); i += 2) {
      Matrix at = transform_;
      at.x0 = instances_[i] * transform_.xx + instances_[i + 1] * transform_.xy + transform_.x0;
      at.y0 = instances_[i] * transform_.yx + instances_[i + 1] * transform_.yy + transform_.y0;
      draw(at);
    }
  }

  // Clips stay set on the context from the first drawing after them until
  // their restore, each in a saved state of its own, so a drawing costs
  // the same under one clip as under thousands.
  void open_clips() {
    for (; open_clips_ < clips_.size(); ++open_clips_) {
      const Clip& clip = clips_[open_clips_];
      cairo_save(cr_);
      if (!use(clip.transform)) {
        // A clip flattened to nothing hides everything until its restore.
        hidden_from_ = std::min(hidden_from_, open_clips_);
        continue;
      }
      cairo_new_path(cr_);
      append_figures(cr_, clip.geometry);
      cairo_set_fill_rule(cr_, clip.geometry.rule);
      cairo_clip(cr_);
    }
  }

  void close_clips(std::size_t count) {
    for (; open_clips_ > count; --open_clips_) cairo_restore(cr_);
    if (hidden_from_ >= open_clips_) hidden_from_ = SIZE_MAX;
  }

  // Where a primitive can ink, in its user space: a box, and how far
  // beyond it in every direction.
  struct Extent {
    double x1, y1, x2, y2, reach;
  };

  struct Box {
    double x1, y1, x2, y2;
  };

  // The device pixels where a primitive drawn through `at` can ink,
  // smoothed edges included; none for an extent beyond numbers.
  std::optional<Box> device_extent(const Matrix& at, const Extent& extent) const {
    const Matrix device = on_device(at);
    const double r = extent.reach;
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto& [cx, cy] : {std::pair{extent.x1 - r, extent.y1 - r}, {extent.x2 + r, extent.y1 - r},
                                 {extent.x1 - r, extent.y2 + r}, {extent.x2 + r, extent.y2 + r}}) {
      double dx = cx, dy = cy;
      cairo_matrix_transform_point(&device, &dx, &dy);
      box = {std::min(box.x1, dx), std::min(box.y1, dy), std::max(box.x2, dx), std::max(box.y2, dy)};
    }
    if (!std::isfinite(box.x1 + box.y1 + box.x2 + box.y2)) return std::nullopt;
    return Box{std::floor(box.x1) - 1, std::floor(box.y1) - 1, std::ceil(box.x2) + 1, std::ceil(box.y2) + 1};
  }

  // Draws through the clips in force, with `at` as the user space.
  template <class F>
  void clipped(const Matrix& at, const Extent& extent, F draw) {
    open_clips();
    cairo_save(cr_);
    const bool visible = hidden_from_ == SIZE_MAX;
    if (visible && (shadow_color_ >> 24) != 0 && finite({shadow_dx_, shadow_dy_})) draw_shadow(at, extent, draw);
    if (visible && blend_ != 0) {
      // The primitive is drawn whole, then composed onto what is there, in
      // a group only as large as where it can ink: nothing it leaves clear
      // changes what is there. Cairo composes some drawings differently
      // once a rectangle is added to a clip of other shapes, which then
      // stays as it is.
      if (const std::optional<Box> box = device_extent(at, extent); box && clip_is_rectangular(cr_)) {
        // Within what can be painted, where Cairo places a rectangle faithfully.
        const auto [x1, y1, x2, y2] = device_clip_extents(cr_);
        const double left = std::clamp(box->x1, x1, x2), right = std::clamp(box->x2, x1, x2);
        const double top = std::clamp(box->y1, y1, y2), bottom = std::clamp(box->y2, y1, y2);
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, left, top, right - left, bottom - top);
        cairo_clip(cr_);
      }
      cairo_push_group(cr_);
      if (use(at)) {
        cairo_new_path(cr_);
        draw();
      }
      cairo_pop_group_to_source(cr_);
      cairo_set_operator(cr_, blend_operator(blend_));
      cairo_paint(cr_);
    } else if (visible && use(at)) {
      cairo_new_path(cr_);
      draw();
    }
    cairo_restore(cr_);
  }

  // The primitive's coverage, blurred, offset and tinted, under the clips
  // in force; the primitive itself follows.
  template <class F>
  void draw_shadow(const Matrix& at, const Extent& extent, F& draw) {
    const Matrix device_at = on_device(at);
    if (!invertible(device_at)) return;
    double ux = 1, uy = 0;
    cairo_matrix_transform_distance(&base_, &ux, &uy);
    const double device_scale = std::hypot(ux, uy);
    const double sigma = std::min(250.0, shadow_blur_ * 0.5 * scale_) * device_scale;
    const int pad = 3 * orv_ui::blur_box_radius(sigma) + 2;
    double ox = shadow_dx_ * scale_, oy = shadow_dy_ * scale_;
    cairo_matrix_transform_distance(&base_, &ox, &oy);
    // The mask holds what of the primitive, blurred and offset, can land
    // where the clips let it: a small primitive's shadow costs as much as
    // the primitive, not as the canvas.
    const auto [x1, y1, x2, y2] = device_clip_extents(cr_);
    double left = std::floor(x1 - ox), top = std::floor(y1 - oy), right = std::ceil(x2 - ox),
           bottom = std::ceil(y2 - oy);
    if (const std::optional<Box> box = device_extent(at, extent)) {
      left = std::max(left, box->x1), top = std::max(top, box->y1);
      right = std::min(right, box->x2), bottom = std::min(bottom, box->y2);
    }
    left -= pad, top -= pad;
    const double mask_width = right + pad - left, mask_height = bottom + pad - top;
    if (!(mask_width > 0 && mask_height > 0 && mask_width * mask_height <= 64e6)) return;
    const int width = int(mask_width), height = int(mask_height);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> mask(
        cairo_image_surface_create(CAIRO_FORMAT_A8, width, height), cairo_surface_destroy);
    cairo_t* m = cairo_create(mask.get());
    cairo_translate(m, -left, -top);
    cairo_transform(m, &device_at);
    std::swap(cr_, m);  // the primitive draws onto the mask
    draw();
    std::swap(cr_, m);
    cairo_destroy(m);
    cairo_surface_flush(mask.get());
    if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS) return;
    orv_ui::gaussian_blur(cairo_image_surface_get_data(mask.get()), width, height,
                          cairo_image_surface_get_stride(mask.get()), sigma);
    cairo_surface_mark_dirty(mask.get());
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    set_color(cr_, shadow_color_);
    // Composed like the primitive: an erasing draw erases its shadow too.
    cairo_set_operator(cr_, blend_operator(blend_));
    cairo_mask_surface(cr_, mask.get(), left + ox, top + oy);
    cairo_restore(cr_);
  }

  void draw_shape(const Matrix& at, std::int32_t op, const Figures& geometry, const Record& r) {
    const bool stroke = is_stroke(op);
    const float width = to_f32(r[7]);
    if (stroke && !(width > 0 && std::isfinite(width))) return;
    const std::uint32_t color = std::uint32_t(to_i64(r[8]));
    clipped(at, {geometry.x1, geometry.y1, geometry.x2, geometry.y2, stroke ? pen_extent(width) : 0}, [&] {
      if (stroke) apply_stroke_style(op, width, geometry);
      // A gradient spans the whole shape, also where it was clipped far out.
      double x1 = geometry.x1, y1 = geometry.y1, x2 = geometry.x2, y2 = geometry.y2;
      if (append_figures(cr_, geometry, stroke ? pen_reach(width) : 0, stroke))
        cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
      // Nothing placed, nothing to paint. Cairo builds the pen to measure a
      // stroke even of no path, and one too wide to place exhausts its
      // memory and stops the context for good.
      if (!cairo_has_current_point(cr_)) return;
      if (gradient_.sweep_pending()) {
        // The painted area's own bounds set the sweep's reach.
        double px1 = x1, py1 = y1, px2 = x2, py2 = y2;
        if (stroke) cairo_stroke_extents(cr_, &px1, &py1, &px2, &py2);
        if (!(px2 > px1 && py2 > py1)) return;
        cairo_pattern_t* sweep = gradient_.sweep(cr_, x1, y1, x2, y2, px1, py1, px2, py2);
        if (!sweep) return;
        cairo_set_source(cr_, sweep);
        cairo_pattern_destroy(sweep);
      } else if (cairo_pattern_t* gradient = gradient_.pattern_over(cr_, x1, y1, x2 - x1, y2 - y1)) {
        cairo_set_source(cr_, gradient);
        cairo_pattern_destroy(gradient);
      } else {
        set_color(cr_, color);
      }
      if (!stroke) {
        cairo_set_fill_rule(cr_, geometry.rule);
        cairo_fill(cr_);
        return;
      }
      cairo_stroke(cr_);
    });
  }

  // The miter limit the next stroke is drawn with.
  double miter_limit() const {
    if (!stroke_style_) return 10;
    const double limit = stroke_style_->miter_limit;
    return std::isfinite(limit) ? std::max(1.0, limit) : 10.0;
  }

  // How far a pen of `width` reaches from its path in user space, at most,
  // with the stroke style the next stroke takes: miters reach out the
  // miter limit, square caps half a diagonal.
  double pen_extent(float width) const {
    const bool mitred = !stroke_style_ || stroke_style_->join == CAIRO_LINE_JOIN_MITER;
    return width / 2.0 * std::max(mitred ? miter_limit() : 1.0, std::numbers::sqrt2);
  }

  // As far on the device.
  double pen_reach(float width) const { return pen_extent(width) * matrix_scale(current_matrix()); }

  void apply_stroke_style(std::int32_t op, float width, const Figures& geometry) {
    cairo_set_line_width(cr_, width);
    if (!stroke_style_) {
      cairo_set_line_cap(cr_, op == kStrokeArc || op == kStrokeLine ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr_, miter_limit());
      return;
    }
    const StrokeStyle& s = *stroke_style_;
    cairo_set_line_cap(cr_, s.cap);
    cairo_set_line_join(cr_, s.join);
    cairo_set_miter_limit(cr_, miter_limit());
    // A pattern the rasteriser cannot follow (negative, all zero, not numbers, too fine) is drawn solid,
    // as is any pattern in a user space all but flattened to a line, where Cairo's dashing runs out of
    // memory or never ends.
    double total = 0;
    bool valid = std::isfinite(s.dash_offset);
    for (double d : s.dashes) valid = valid && std::isfinite(d) && d >= 0, total += d;
    const double period = s.dashes.size() % 2 ? 2 * total : total;  // an odd list repeats on and off
    if (valid && total > 0 && std::isfinite(total) && dash_count(geometry, period) <= kMaxDashes &&
        !flattened(current_matrix()))
      cairo_set_dash(cr_, s.dashes.data(), int(s.dashes.size()), s.dash_offset);
  }

  // How many dashes Cairo makes along the figures with a pattern of `period`
  // in user space, at most. A period finer than its tolerance on the device
  // is stretched to the tolerance, with the coverage kept.
  double dash_count(const Figures& geometry, double period) const {
    return figures_length(geometry) / std::max(period, kCairoTolerance / matrix_scale(current_matrix()));
  }

  void draw_text(const Matrix& at, const orv_ui::TextLayout& layout, const Record& r) {
    const float x = to_f32(r[1]), y = to_f32(r[2]);
    if (!finite({x, y})) return;
    const std::int32_t align = to_i32(r[6]);
    const orv_ui::Size size = layout.size();
    const double dx = align >= 4 && align <= 7 ? size.width / 2 : align >= 8 && align <= 11 ? size.width : 0;
    double dy = 0;
    switch (align % 4) {
      case 1: dy = size.height / 2; break;
      case 2: dy = layout.line_count() > 0 ? layout.baseline() : 0; break;
      case 3: dy = size.height; break;
    }
    // Glyphs in a user space all but flattened would be slivers, and Cairo
    // cannot place slanted ones there: it stops the context for good.
    if (!within_device(at, x - dx, y - dy, size.width, size.height) || flattened(on_device(at))) return;
    const std::uint32_t color = std::uint32_t(to_i64(r[8]));
    // Glyphs may ink beyond their layout's box, though not by a line's height.
    const Extent extent{x - dx, y - dy, x - dx + size.width, y - dy + size.height, size.height};
    clipped(at, extent, [&] {
      set_color(cr_, color);
      layout.show(cr_, {x - dx, y - dy});
    });
  }

  // Cairo's fixed-point coordinates wrap beyond about 8.4 million device
  // pixels: a picture placed there would come back into view with a pattern
  // Cairo cannot place, which stops the context for good, and glyphs placed
  // there would come back into view too.
  bool within_device(const Matrix& at, double x, double y, double w, double h) const {
    constexpr double kMaxDeviceCoordinate = 8e6;
    const Matrix device = on_device(at);
    for (const auto& [cx, cy] : {std::pair{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}}) {
      double dx = cx, dy = cy;
      cairo_matrix_transform_point(&device, &dx, &dy);
      if (!(std::abs(dx) <= kMaxDeviceCoordinate && std::abs(dy) <= kMaxDeviceCoordinate)) return false;
    }
    return true;
  }

  void draw_image(const Matrix& at, const Record& r) {
    float x = to_f32(r[1]), y = to_f32(r[2]), w = to_f32(r[3]), h = to_f32(r[4]);
    if (!(w > 0 && h > 0) || !finite({x, y, w, h})) return;
    std::shared_ptr<cairo_surface_t> bitmap = canvas_bitmap_for_key(to_u64(r[5]));
    // A source in error would put the context in error too.
    if (!bitmap || cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) return;
    const double bitmap_w = cairo_image_surface_get_width(bitmap.get());
    const double bitmap_h = cairo_image_surface_get_height(bitmap.get());
    if (!(bitmap_w > 0 && bitmap_h > 0)) return;
    double sx = 0, sy = 0, sw = bitmap_w, sh = bitmap_h;
    if (source_) {
      const auto [qx, qy, qw, qh] = *source_;
      if (!(qw > 0 && qh > 0) || !finite({qx, qy, qw, qh})) return;
      const double left = std::max(double(qx), 0.0), right = std::min(double(qx) + qw, bitmap_w);
      const double top = std::max(double(qy), 0.0), bottom = std::min(double(qy) + qh, bitmap_h);
      if (right <= left || bottom <= top) return;
      x += float((left - qx) * w / qw), y += float((top - qy) * h / qh);
      w = float((right - left) * w / qw), h = float((bottom - top) * h / qh);
      sx = left, sy = top, sw = right - left, sh = bottom - top;
    }
    if (!within_device(at, x, y, w, h)) return;
    // A picture's pixel on the device spans the columns (a, b) and (c, d).
    const Matrix device = on_device(at);
    const double a = device.xx * w / sw, b = device.yx * w / sw, c = device.xy * h / sh, d = device.yy * h / sh;
    const double det = std::abs(a * d - b * c);
    // Of no area on the device, a picture is a sliver of no width at all.
    if (!(det > 0)) return;
    // How many of the picture's columns and rows one device pixel crosses, at most.
    double columns = std::hypot(c, d) / det, rows = std::hypot(a, b) / det;
    // Narrower on the device than a pixel's kMostPixelsPerStep-th (the
    // smaller height of its parallelogram), a picture moves no pixel by a
    // level: it is left out. Any wider shrinks to a copy of a pixel or more.
    if (!(std::min(sw / columns, sh / rows) >= 1 / kMostPixelsPerStep)) return;
    for (int k = 0; k < 8 && (columns > kMostPixelsPerStep || rows > kMostPixelsPerStep); ++k) {
      const int shrunk_w = shrunk_side(sw, columns), shrunk_h = shrunk_side(sh, rows);
      bitmap = shrunk(*bitmap, sx, sy, sw, sh, shrunk_w, shrunk_h);
      if (cairo_surface_status(bitmap.get()) != CAIRO_STATUS_SUCCESS) return;
      columns *= shrunk_w / sw, rows *= shrunk_h / sh;
      sx = 0, sy = 0, sw = shrunk_w, sh = shrunk_h;
    }
    if (columns > kMostPixelsPerStep || rows > kMostPixelsPerStep) return;
    const double opacity = std::isnan(r[6]) ? 0.0 : std::clamp(double(to_f32(r[6])), 0.0, 1.0);
    clipped(at, {x, y, x + double(w), y + double(h), 0}, [&] {
      clip_to_image_area(x, y, w, h);
      cairo_translate(cr_, x, y);
      cairo_scale(cr_, w / sw, h / sh);
      cairo_set_source_surface(cr_, bitmap.get(), -sx, -sy);
      cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
      cairo_paint_with_alpha(cr_, opacity);
    });
  }

  // Cairo steps through a picture in 16.16 fixed point: shrunk past some
  // thousands of its pixels to a device pixel, it draws nothing, and further
  // it stops the context for good, losing all drawn after it. A picture
  // shrunk further is drawn from a copy shrunk by this at most per step.
  static constexpr double kMostPixelsPerStep = 1024;

  // A side of `side` pixels, `per_step` of which a device pixel crosses, as
  // a copy shrunk to within kMostPixelsPerStep has it (one shrinking step
  // at most).
  static int shrunk_side(double side, double per_step) {
    const double by = std::clamp(per_step / (kMostPixelsPerStep / 2), 1.0, kMostPixelsPerStep);
    return int(std::max(1.0, std::ceil(side / by)));
  }

  // The pixels (sx, sy, sw, sh) of `bitmap`, averaged down to `width` x
  // `height`; in error when there is no memory for them.
  static std::shared_ptr<cairo_surface_t> shrunk(cairo_surface_t& bitmap, double sx, double sy, double sw, double sh,
                                                 int width, int height) {
    std::shared_ptr<cairo_surface_t> copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                                          cairo_surface_destroy);
    cairo_t* cr = cairo_create(copy.get());
    cairo_scale(cr, width / sw, height / sh);
    cairo_set_source_surface(cr, &bitmap, -sx, -sy);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return copy;
  }

  // Clips to the area an image is drawn into. Without rotation or skew the
  // area covers whole device pixels (its edges rounded on the device), so
  // images that share an edge, as map tiles do, meet without a seam of what
  // lies below; turned images keep their smooth edges.
  void clip_to_image_area(double x, double y, double w, double h) {
    double x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    const Matrix device = current_matrix();
    if (device.xy == 0 && device.yx == 0) {
      cairo_user_to_device(cr_, &x0, &y0);
      cairo_user_to_device(cr_, &x1, &y1);
      x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
      cairo_device_to_user(cr_, &x0, &y0);
      cairo_device_to_user(cr_, &x1, &y1);
    }
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr_);
  }

  cairo_t* cr_;
  const CanvasDisplayList& list_;
  double scale_;
  Matrix base_;
  Matrix transform_;
  std::size_t text_cursor_ = 0;
  std::vector<Saved> saved_;
  std::vector<Clip> clips_;
  std::size_t open_clips_ = 0;         // how many of clips_ are set on the context
  std::size_t hidden_from_ = SIZE_MAX;  // the first open clip that hides everything
  std::uint32_t shadow_color_ = 0;
  float shadow_dx_ = 0, shadow_dy_ = 0, shadow_blur_ = 0;
  int blend_ = 0;
  std::uint32_t expected_instances_ = 0;
  std::vector<float> instances_;  // x, y pairs
  GradientFill gradient_;  // the gradient for the next drawing
  std::optional<StrokeStyle> stroke_style_;
  std::int32_t font_weight_ = 0;
  bool font_italic_ = false;
  std::string font_family_;
  std::optional<std::array<float, 4>> source_;
};

}  // namespace

void set_display_list(CanvasDisplayList& list, const double* commands, std::int32_t count, const char* texts) {
  if (count < 0) throw std::length_error("negative command count");
  list.commands.assign(commands, commands + (commands ? count : 0));
  list.texts = split_canvas_texts(texts);
}

void paint_canvas(cairo_t* cr, const CanvasDisplayList& list, float width, float height, float scale) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  // A canvas is a surface of its own: blends and erasing meet only what it
  // drew, and the result goes over what lies below like any drawing.
  const bool isolated = composes_other_than_over(list);
  if (isolated) cairo_push_group(cr);
  Replay(cr, list, scale).run();
  if (isolated) {
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

std::unique_ptr<orv_ui::TextLayout> make_text_layout(std::string_view text, float size, std::int32_t weight,
                                                     bool italic, std::string_view family) {
  orv_ui::TextStyle style;
  if (!family.empty()) style.font_family = load_font_source(family);
  style.font_size = size;
  const int w = static_cast<std::uint16_t>(weight);
  style.weight = w == 0 ? 400 : w;
  style.italic = italic;
  style.wrapping = orv_ui::TextWrapping::no_wrap;
  orv_ui::TextRun run;
  // As an element's text is kept: the layout's offsets and the shaper's
  // agree only on valid UTF-8.
  run.text = std::string(text);
  orv::utf8::make_valid(run.text);
  return std::make_unique<orv_ui::TextLayout>(std::vector<orv_ui::TextRun>{std::move(run)}, std::move(style),
                                              std::numeric_limits<double>::infinity());
}

}  // namespace orv_toolkit_xaml_sys::shim
