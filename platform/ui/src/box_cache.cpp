#include "box_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "brush_source.hpp"
#include "path_builder.hpp"

namespace orv_ui {
namespace {

// Larger boxes are rare and cost more memory than their edges cost time.
constexpr double kMaxBoxPixels = 128 * 128;
// How far from a whole device pixel a box may lie and still be copied: far
// below what moves an 8-bit coverage value.
constexpr double kPixelSlack = 1e-6;

// Everything that decides a box's pixels. Colours are 0 when nothing is
// drawn, which a fully transparent colour also draws.
struct Key {
  double width, height, scale, tolerance;
  CornerRadius radii;
  Thickness widths;
  std::uint32_t background, border;
  friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>{}((std::uint64_t(k.background) << 32) | k.border);
    for (double v : {k.width, k.height, k.scale, k.tolerance, k.radii.top_left, k.radii.top_right,
                     k.radii.bottom_right, k.radii.bottom_left, k.widths.left, k.widths.top, k.widths.right,
                     k.widths.bottom})
      h = h * 1000003 ^ std::hash<double>{}(v);
    return h;
  }
};

struct Entry {
  cairo_surface_t* pixels = nullptr;
  std::size_t bytes = 0;
  std::uint64_t used = 0;
};

struct Cache {
  std::unordered_map<Key, Entry, KeyHash> boxes;
  std::size_t bytes = 0, copies = 0;
  std::uint64_t clock = 0;
  int theme = -1;
  double scale = 0;
  bool enabled = true;

  ~Cache() { clear(); }
  void clear() {
    for (auto& [key, entry] : boxes)
      if (entry.pixels) cairo_surface_destroy(entry.pixels);
    boxes.clear();
    bytes = copies = 0;
  }
  void trim() {
    while (boxes.size() > box_cache::kMaxEntries || bytes > box_cache::kMaxBytes) {
      auto oldest = std::min_element(boxes.begin(), boxes.end(),
                                     [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
      if (oldest->second.pixels) cairo_surface_destroy(oldest->second.pixels);
      bytes -= oldest->second.bytes;
      boxes.erase(oldest);
    }
  }
};

Cache& cache() {
  thread_local Cache c;
  return c;
}

// A solid brush's colour as ARGB; 0 for none or a transparent colour;
// nothing for other brushes, whose pixels depend on where the box lies.
std::optional<std::uint32_t> solid_argb(const Brush* brush) {
  if (!brush) return 0;
  auto* s = std::get_if<SolidBrush>(brush);
  if (!s) return std::nullopt;
  const Color& c = s->color;
  if (c.a == 0) return 0;
  return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}

bool has_ring(const BoxLooks& looks) {
  const Thickness& t = looks.border_widths;
  return looks.border && (t.left > 0 || t.top > 0 || t.right > 0 || t.bottom > 0);
}

// Where the box's pixels go, and what they are.
struct Placement {
  Key key;
  double x, y;  // device pixels
  int width, height;
};

// Copying the box's pixels composites them once where drawing composites
// the background and then the ring: the same under a clip that keeps or
// drops whole pixels, not under an antialiased one, and only at the
// operator that groups so. False under an antialiased clip, and for a box
// the clip leaves wholly out (scrolled away, past the window): it shows
// nothing, and is not worth remembering or making pixels for. `s` is the
// even scale of the matrix `m`.
bool whole_pixel_clip_shows(cairo_t* cr, const cairo_matrix_t& m, double s, Rect device_box) {
  cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
  bool overlaps = false;
  if (list->status == CAIRO_STATUS_SUCCESS)
    for (int i = 0; i < list->num_rectangles && !overlaps; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      const double x = m.x0 + s * r.x, y = m.y0 + s * r.y, right = x + s * r.width, bottom = y + s * r.height;
      overlaps = device_box.x < right - kPixelSlack && device_box.right() > x + kPixelSlack &&
                 device_box.y < bottom - kPixelSlack && device_box.bottom() > y + kPixelSlack;
    }
  cairo_rectangle_list_destroy(list);
  return overlaps;
}

std::optional<Placement> placement(cairo_t* cr, Rect box, const BoxLooks& looks) {
  if (looks.radii.is_zero()) return std::nullopt;  // straight edges draw fast
  auto background = solid_argb(looks.background);
  auto border = solid_argb(has_ring(looks) ? looks.border : nullptr);
  if (!background || !border || (*background == 0 && *border == 0)) return std::nullopt;
  if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT)
    return std::nullopt;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  double s = m.xx;
  if (m.xy != 0 || m.yx != 0 || m.yy != s || !(s > 0)) return std::nullopt;
  double x = m.x0 + s * box.x, y = m.y0 + s * box.y, w = s * box.width, h = s * box.height;
  double px = std::round(x), py = std::round(y);
  // The negated tests also refuse NaN.
  if (!(std::abs(x - px) < kPixelSlack && std::abs(y - py) < kPixelSlack && std::abs(px) < 1e9 && std::abs(py) < 1e9))
    return std::nullopt;
  if (!(w > 0 && h > 0 && w * h <= kMaxBoxPixels)) return std::nullopt;
  if (!whole_pixel_clip_shows(cr, m, s, {x, y, w, h})) return std::nullopt;
  // Adding zero makes -0 and 0 one key.
  Key key{box.width + 0.0, box.height + 0.0, s, cairo_get_tolerance(cr), looks.radii,
          *border ? looks.border_widths : Thickness{}, *background, *border};
  return Placement{key, px, py, int(std::ceil(w - kPixelSlack)), int(std::ceil(h - kPixelSlack))};
}

cairo_surface_t* render(const Placement& at, Rect box, const BoxLooks& looks) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, at.width, at.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_tolerance(cr, at.key.tolerance);
  cairo_scale(cr, at.key.scale, at.key.scale);
  draw_box(cr, {0, 0, box.width, box.height}, looks);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

}  // namespace

void draw_box(cairo_t* cr, Rect box, const BoxLooks& looks) {
  if (looks.background) {
    set_brush_source(cr, *looks.background, box);
    rounded_rect_path(cr, box, looks.radii);
    cairo_fill(cr);
  }
  if (!has_ring(looks)) return;
  const Thickness& t = looks.border_widths;
  const CornerRadius& radii = looks.radii;
  Rect inner{box.x + t.left, box.y + t.top, std::max(0.0, box.width - t.horizontal()),
             std::max(0.0, box.height - t.vertical())};
  CornerRadius in{std::max(0.0, radii.top_left - std::max(t.left, t.top)),
                  std::max(0.0, radii.top_right - std::max(t.right, t.top)),
                  std::max(0.0, radii.bottom_right - std::max(t.right, t.bottom)),
                  std::max(0.0, radii.bottom_left - std::max(t.left, t.bottom))};
  set_brush_source(cr, *looks.border, box);
  rounded_rect_path(cr, box, radii);
  rounded_rect_path(cr, inner, in);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

bool paint_box_cached(cairo_t* cr, Rect box, const BoxLooks& looks) {
  Cache& c = cache();
  std::optional<Placement> at = c.enabled ? placement(cr, box, looks) : std::nullopt;
  if (!at) {
    draw_box(cr, box, looks);
    return false;
  }
  Entry& entry = c.boxes[at->key];
  entry.used = ++c.clock;
  if (!entry.pixels) {
    entry.pixels = render(*at, box, looks);
    if (!entry.pixels) {
      c.trim();
      draw_box(cr, box, looks);
      return false;
    }
    entry.bytes = std::size_t(cairo_image_surface_get_stride(entry.pixels)) * std::size_t(at->height);
    c.bytes += entry.bytes;
    c.trim();  // the newest entry goes last, and one box is far below the bound
  }
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, entry.pixels, at->x, at->y);
  cairo_rectangle(cr, at->x, at->y, at->width, at->height);
  cairo_fill(cr);
  cairo_restore(cr);
  ++c.copies;
  return true;
}

namespace box_cache {

void begin_frame(int theme, double scale) {
  Cache& c = cache();
  if (theme == c.theme && scale == c.scale) return;
  c.clear();
  c.theme = theme;
  c.scale = scale;
}

void clear() { cache().clear(); }

Stats stats() {
  const Cache& c = cache();
  return {c.boxes.size(), c.bytes, c.copies};
}

void set_enabled(bool enabled) {
  cache().enabled = enabled;
  if (!enabled) clear();
}

}  // namespace box_cache
}  // namespace orv_ui
