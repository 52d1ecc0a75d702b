#include "containers.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "animations.hpp"
#include "conic_sweep.hpp"
#include "control_names.hpp"
#include "disclosures.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/own_flyout.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"
#include "utilities.hpp"
#include "theme.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr int64_t kEdgeZIndex = 100000;
// The largest conic image side in pixels, as for any decoded picture.
constexpr double kMaxConicSide = 16384;
// Quarter ellipses as one cubic each, control points at this fraction of
// the radius.
constexpr double kArcControl = 0.55228474983;

SideTable<std::shared_ptr<SurfaceState>> surface_states;
// Plain containers whose content is clipped by the corner call.
SideTable<double> corner_clips;
// Containers whose corner clip follows their size: one subscription each,
// however often a surface takes the clip away and the corner call brings it
// back.
SideTable<bool> corner_clip_followers;

Element* container_of(ElementHandle* handle) { return element_of_kind(handle, Kind::canvas); }

// A decoration: named, at the top left, taking no pointer input.
Ref<Element> decoration(Kind kind, const char* name) {
  Ref<Element> e = create_element(kind);
  e->set(Prop::name, std::string(name));
  e->set(Prop::is_hit_test_visible, false);
  e->set(Prop::canvas_left, 0.0);
  e->set(Prop::canvas_top, 0.0);
  return e;
}

void on_resize(Element& container, std::function<void(orv_ui::Size)> handler) {
  container.add_handler(orv_ui::Event::size_changed, [handler = std::move(handler)](Element&, orv_ui::EventArgs& a) {
    if (auto* size = std::get_if<orv_ui::SizeData>(&a.payload)) handler(size->current);
  });
}

void set_size(Element& e, double width, double height) {
  e.set(Prop::width, width);
  e.set(Prop::height, height);
}

// Containers whose background rectangle follows their size: one
// subscription each, however often the rectangle is removed and made again.
SideTable<bool> bg_rect_followers;
// Card containers and their card rectangle, filled again whenever the theme
// is applied, as the platform does when the rectangle's actual theme
// changes. A container given another fill leaves the table.
SideTable<orv_ui::Weak<Element>> card_fills;

Element& ensure_bg_rect(Element& container) {
  if (Element* rect = bg_rect_of(container)) return *rect;
  Ref<Element> rect = decoration(Kind::rectangle, "orv_bg");
  orv_ui::Size size = container.actual_size();
  set_size(*rect, size.width, size.height);
  if (!bg_rect_followers.find(&container)) {
    bg_rect_followers[&container] = true;
    Element* raw = &container;
    on_resize(container, [raw](orv_ui::Size s) {
      if (Element* r = bg_rect_of(*raw)) set_size(*r, s.width, s.height);
    });
  }
  if (auto inserted = container.insert_child(0, rect); !inserted) fail(inserted.error());
  return *rect;
}

orv_ui::CornerRadius corners(double r, uint32_t mask) {
  return {mask & 1 ? r : 0, mask & 2 ? r : 0, mask & 4 ? r : 0, mask & 8 ? r : 0};
}

void apply_corners(SurfaceState& s) {
  double r = std::max(0.0f, s.radius);
  s.surface->set(Prop::corner_radius, corners(r, s.corner_mask));
  if (s.edge) s.edge->set(Prop::corner_radius, corners(std::max(0.0, s.radius - s.edge_width * 0.5), s.corner_mask));
  if (s.shadow) s.shadow->set(Prop::corner_radius, corners(r, s.corner_mask));
}

void render_conic(SurfaceState& s) {
  if (s.conic_stops.empty() || !s.surface) return;
  float w = s.width, h = s.height;
  if (w < 1 || h < 1 || (w == s.rendered_width && h == s.rendered_height)) return;
  // Drawn at the screen's scale; 2 before the surface is in a window.
  double scale = s.surface->window() ? s.surface->window()->scale() : 2.0;
  if (!(w * scale <= kMaxConicSide) || !(h * scale <= kMaxConicSide)) return;
  int pw = std::max(1, int(std::ceil(w * scale))), ph = std::max(1, int(std::ceil(h * scale)));
  auto bitmap = std::make_shared<orv_ui::Bitmap>(orv_ui::Bitmap::blank(pw, ph));
  cairo_surface_t* target = cairo_image_surface_create_for_data(bitmap->pixels.data(), CAIRO_FORMAT_ARGB32, pw, ph,
                                                                bitmap->stride);
  cairo_t* cr = cairo_create(target);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_pattern_t* sweep = conic_sweep_paint(cr, s.conic_stops, s.conic_cx * w, s.conic_cy * h, s.conic_angle, 0, 0, w, h);
  if (sweep) {
    cairo_set_source(cr, sweep);
    cairo_fill(cr);
    cairo_pattern_destroy(sweep);
  }
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  if (!sweep) return;
  s.surface->set(Prop::background, std::make_shared<const orv_ui::Brush>(orv_ui::ImageBrush{bitmap}));
  s.rendered_width = w;
  s.rendered_height = h;
}

void apply_clip(Element& container, SurfaceState& s) {
  if (s.clip && s.radius > 0) container.set(Prop::clip_geometry, rounded_rect_path(s.width, s.height, s.radius, s.corner_mask));
  else container.clear(Prop::clip_geometry);
}

void resize(Element& container, SurfaceState& s, double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < 0 || height < 0) return;
  s.width = float(width);
  s.height = float(height);
  for (Element* e : {s.surface.get(), s.edge.get(), s.shadow.get()})
    if (e) set_size(*e, s.width, s.height);
  if (s.clip && s.radius > 0) apply_clip(container, s);
  render_conic(s);
}

void forget_conic(SurfaceState& s) {
  s.conic_stops.clear();
  s.rendered_width = s.rendered_height = -1;
}

// Stops from the parallel arrays; empty when the call gives none.
std::vector<orv_ui::GradientStop> stops_of(const double* positions, const uint32_t* colors, int32_t count) {
  std::vector<orv_ui::GradientStop> stops;
  if (count < 1 || !positions || !colors) return stops;
  for (int32_t i = 0; i < count; ++i) stops.push_back({positions[i], orv_ui::Color::argb(colors[i])});
  return stops;
}

// The Escape of a cover: no modifier held.
bool is_plain_escape(const orv_ui::KeyData& key) {
  constexpr uint32_t kModifiers = orv_ui::kModShift | orv_ui::kModControl | orv_ui::kModAlt | orv_ui::kModMeta;
  return key.key == orv_ui::kKeyEscape && !(key.modifiers & kModifiers);
}

// Covers given an Escape accelerator, in the order they were given it.
struct CoverEscape {
  orv_ui::Weak<Element> cover;
  uint64_t ctx;
  OrvXamlCallback callback;
};
std::vector<CoverEscape> cover_escapes;

}  // namespace

Element* bg_rect_of(const Element& container) {
  auto children = container.children();
  if (children.empty() || children[0]->kind() != Kind::rectangle || children[0]->get_string(Prop::name) != "orv_bg")
    return nullptr;
  return children[0].get();
}

SurfaceState* surface_state_of(const Element* container) {
  auto* state = surface_states.find(container);
  return state ? state->get() : nullptr;
}

orv_ui::GeometryRef rounded_rect_path(double width, double height, double radius, uint32_t mask) {
  double r = std::max(std::min(radius, std::min(width, height) * 0.5), 0.0);
  double tl = mask & 1 ? r : 0, tr = mask & 2 ? r : 0, br = mask & 4 ? r : 0, bl = mask & 8 ? r : 0;
  orv_ui::PathFigure f;
  f.closed = true;
  f.start = {tl, 0};
  auto line = [&](double x, double y) { f.segments.push_back(orv_ui::LineSegment{{x, y}}); };
  // A clockwise quarter from `from` to `to` around the corner point `corner`.
  auto arc = [&](orv_ui::Point from, orv_ui::Point corner, orv_ui::Point to) {
    const double k = kArcControl;
    f.segments.push_back(orv_ui::BezierSegment{{from.x + (corner.x - from.x) * k, from.y + (corner.y - from.y) * k},
                                               {to.x + (corner.x - to.x) * k, to.y + (corner.y - to.y) * k},
                                               to});
  };
  line(width - tr, 0);
  if (tr > 0) arc({width - tr, 0}, {width, 0}, {width, tr});
  line(width, height - br);
  if (br > 0) arc({width, height - br}, {width, height}, {width - br, height});
  line(bl, height);
  if (bl > 0) arc({bl, height}, {0, height}, {0, height - bl});
  line(0, tl);
  if (tl > 0) arc({0, tl}, {0, 0}, {tl, 0});
  auto g = std::make_shared<orv_ui::PathGeometry>();
  g->fill_rule = orv_ui::FillRule::nonzero;
  g->figures.push_back(std::move(f));
  return g;
}

void resize_container_decorations(Element& container, double width, double height) {
  if (SurfaceState* s = surface_state_of(&container)) resize(container, *s, width, height);
  if (double* r = corner_clips.find(&container); r && std::isfinite(width) && std::isfinite(height))
    container.set(Prop::clip_geometry, rounded_rect_path(width, height, *r, 15));
}

ElementHandle* container_new() { return new_handle(create_element(Kind::canvas)); }

void container_set_background(ElementHandle* element, uint32_t color) {
  Element* c = container_of(element);
  if (!c) return;
  stop_color_animation(*c);
  if (SurfaceState* s = surface_state_of(c)) {
    forget_conic(*s);
    s->surface->set(Prop::background, brush_from_argb(color));
    return;
  }
  card_fills.erase(c);
  ensure_bg_rect(*c).set(Prop::fill, brush_from_argb(color));
}

void container_animate_color(ElementHandle* element, uint32_t color, const OrvAnim* anim) {
  Element* c = container_of(element);
  if (!c) return;
  // The colour animates on the brush that shows the background: the
  // surface's, or the background rectangle's fill.
  Element* painted = c;
  Prop prop = Prop::fill;
  SurfaceState* s = surface_state_of(c);
  if (s) {
    painted = s->surface.get();
    prop = Prop::background;
  } else {
    painted = &ensure_bg_rect(*c);
    card_fills.erase(c);
  }
  // Only a solid colour can change gradually; a gradient, a conic image or
  // no fill at all gives way to the new colour at once.
  orv_ui::BrushRef shown = painted->get_brush(prop);
  const bool solid = shown && std::holds_alternative<orv_ui::SolidBrush>(*shown);
  if (s) forget_conic(*s);
  if (anim && solid) {
    animate_color(*c, painted->get_color(prop), orv_ui::Color::argb(color), anim, property_target(*painted, prop));
    return;
  }
  stop_color_animation(*c);
  painted->set(prop, brush_from_argb(color));
}

namespace {

// The card fill: the theme's card brush, following theme switches, or a
// translucent grey while the theme is fixed.
void apply_card_fill(Element& shape) {
  if (!theme_override_in_force()) shape.set(Prop::fill, orv_ui::ThemeKey{"CardBackgroundFillColorDefaultBrush"});
  else shape.set(Prop::fill, brush_from_argb(0x14808080));
}

// Keeps the card rectangle's look with the theme; a card's rectangle is read
// only while it is still the background of the container it was made for.
void follow_card_fill(Element& container, Element& rect) {
  static const bool following = [] {
    follow_theme([] {
      card_fills.for_each([](ElementKey, const orv_ui::Weak<Element>& weak) {
        if (Ref<Element> rect = weak.lock(); rect && rect->parent() && bg_rect_of(*rect->parent()) == rect.get())
          apply_card_fill(*rect);
      });
    });
    return true;
  }();
  (void)following;
  card_fills[&container] = orv_ui::Weak<Element>(&rect);
}

}  // namespace

void container_set_card(ElementHandle* element, double radius) {
  Element* c = container_of(element);
  if (!c) return;
  stop_color_animation(*c);
  Element& rect = ensure_bg_rect(*c);
  apply_card_fill(rect);
  follow_card_fill(*c, rect);
  rect.set(Prop::radius_x, radius);
  rect.set(Prop::radius_y, radius);
}

void cover_page(ElementHandle* element) {
  Element* c = container_of(element);
  if (!c) return;
  stop_color_animation(*c);
  card_fills.erase(c);
  Element& rect = ensure_bg_rect(*c);
  if (!theme_override_in_force()) rect.set(Prop::fill, orv_ui::ThemeKey{"ApplicationPageBackgroundThemeBrush"});
  else rect.set(Prop::fill, brush_from_argb(is_dark_theme() ? 0xFF202020 : 0xFFF3F3F3));
}

void free_fill(ElementHandle* element) {
  Element* c = container_of(element);
  if (!c) return;
  stop_color_animation(*c);
  if (SurfaceState* s = surface_state_of(c)) {
    forget_conic(*s);
    s->surface->clear(Prop::background);
  }
  card_fills.erase(c);
  if (bg_rect_of(*c)) (void)c->remove_child_at(0);
}

void cover_escape(ElementHandle* element, uint64_t ctx, OrvXamlCallback callback) {
  Element* e = element_of(element);
  if (!e || !callback) return;
  // Focus inside the cover: its Escape goes first, before the window sees it.
  // A list or calendar open inside takes the first Escape, and so does a
  // popover open over the cover.
  e->add_handler(orv_ui::Event::key_down, [ctx, callback](Element& self, orv_ui::EventArgs& a) {
    if (a.handled || !is_plain_escape(a.key())) return;
    if (a.original_source && orv_ui::shows_own_flyout(*a.original_source)) return;
    a.handled = true;
    if (const orv_ui::Window* window = self.window(); window && escape_last_popover(*window)) return;
    callback(ctx);
  });
  // Focus elsewhere, or nowhere: the accelerator is the whole window's.
  std::erase_if(cover_escapes, [](const CoverEscape& c) { return !c.cover.lock(); });
  cover_escapes.push_back({orv_ui::Weak<Element>(e), ctx, callback});
}

bool run_cover_escape(const orv_ui::Window& window, const orv_ui::KeyInput& key) {
  if (!key.down || !is_plain_escape(key.data)) return false;
  // The cover shown last, as covers stack in the order they come.
  for (auto c = cover_escapes.rbegin(); c != cover_escapes.rend(); ++c) {
    Ref<Element> cover = c->cover.lock();
    if (!cover || cover->window() != &window || !cover->is_shown_in_tree()) continue;
    // A modal layer shown over it without an Escape of its own (a
    // half-height cover) holds the key: nothing behind it is dismissed.
    if (window.behind_modal_layer(*cover)) continue;
    // A popover open over the cover goes first.
    if (!escape_last_popover(window)) c->callback(c->ctx);  // may register covers: nothing of the list is read past it
    return true;
  }
  return false;
}

void container_set_surface(ElementHandle* element, double radius, int32_t corner_mask, int32_t clip) {
  Element* c = container_of(element);
  if (!c) return;
  SurfaceState* s = surface_state_of(c);
  if (!s) {
    auto state = std::make_shared<SurfaceState>();
    // A colour still changing on the rectangle ends with it: an endless
    // change would otherwise keep frames coming for nothing shown.
    if (bg_rect_of(*c)) {
      stop_color_animation(*c);
      (void)c->remove_child_at(0);
    }
    if (corner_clips.find(c)) {
      corner_clips.erase(c);
      c->clear(Prop::clip_geometry);
    }
    state->surface = decoration(Kind::border, "orv_surface");
    if (auto inserted = c->insert_child(0, state->surface); !inserted) fail(inserted.error());
    orv_ui::Size size = c->actual_size();
    state->width = float(size.width);
    state->height = float(size.height);
    std::weak_ptr<SurfaceState> weak = state;
    Element* raw = c;
    on_resize(*c, [weak, raw](orv_ui::Size size) {
      if (auto alive = weak.lock()) resize(*raw, *alive, size.width, size.height);
    });
    surface_states[c] = state;
    s = state.get();
  }
  s->radius = float(std::max(0.0, radius));
  s->corner_mask = uint32_t(corner_mask) & 0xF;
  s->clip = clip != 0 ? 1 : 0;
  apply_corners(*s);
  apply_clip(*c, *s);
  resize(*c, *s, s->width, s->height);
}

void container_set_border(ElementHandle* element, uint32_t color, double width) {
  Element* c = container_of(element);
  SurfaceState* s = c ? surface_state_of(c) : nullptr;
  if (!s) return;
  if (width > 0) {
    if (!s->edge) {
      Ref<Element> edge = decoration(Kind::border, "orv_edge");
      edge->set(Prop::z_index, kEdgeZIndex);
      if (auto appended = c->append_child(edge); !appended) fail(appended.error());
      s->edge = edge;
    }
    s->edge->set(Prop::border_brush, brush_from_argb(color));
    s->edge->set(Prop::border_thickness, orv_ui::Thickness::uniform(width));
    s->edge_width = width;
    apply_corners(*s);
    resize(*c, *s, s->width, s->height);
    return;
  }
  if (s->edge) {
    c->remove_child(*s->edge);
    s->edge = nullptr;
  }
  s->edge_width = 0;
}

void container_set_corner(ElementHandle* element, double radius) {
  Element* c = container_of(element);
  if (!c) return;
  Element& rect = ensure_bg_rect(*c);
  rect.set(Prop::radius_x, radius);
  rect.set(Prop::radius_y, radius);
  // A rounded clip over the whole container that follows its size.
  corner_clips[c] = radius;
  orv_ui::Size size = c->actual_size();
  c->set(Prop::clip_geometry, rounded_rect_path(size.width, size.height, radius, 15));
  if (corner_clip_followers.find(c)) return;
  corner_clip_followers[c] = true;
  Element* raw = c;
  on_resize(*c, [raw](orv_ui::Size size) {
    if (double* r = corner_clips.find(raw)) raw->set(Prop::clip_geometry, rounded_rect_path(size.width, size.height, *r, 15));
  });
}

void container_set_shadow(ElementHandle* element, uint32_t color, double blur, double dx, double dy) {
  Element* c = container_of(element);
  SurfaceState* s = c ? surface_state_of(c) : nullptr;
  if (!s) return;
  orv_ui::Shadow shadow{orv_ui::Color::argb(color), std::max(0.0, blur) * 1.5, dx, dy};
  if (!(shadow.blur_radius >= 0)) shadow.blur_radius = 0;
  if (s->shadow) {
    s->shadow->set(Prop::shadow, shadow);
    return;
  }
  // An invisible shadow is never created; once made it is only restyled.
  if (color <= 0xFFFFFF) return;
  Ref<Element> host = decoration(Kind::canvas, "orv_shadow");
  host->set(Prop::shadow, shadow);
  if (auto inserted = c->insert_child(0, host); !inserted) fail(inserted.error());
  s->shadow = host;
  apply_corners(*s);
  resize(*c, *s, s->width, s->height);
}

namespace {

// Gradient brushes need a surface and at least one stop; they end any
// conic image.
template <class MakeBrush>
void set_gradient(ElementHandle* element, const double* positions, const uint32_t* colors, int32_t count,
                  MakeBrush make_brush) {
  Element* c = container_of(element);
  SurfaceState* s = c ? surface_state_of(c) : nullptr;
  if (!s || !positions || !colors || count < 1) return;
  stop_color_animation(*c);
  forget_conic(*s);
  s->surface->set(Prop::background, std::make_shared<const orv_ui::Brush>(make_brush(stops_of(positions, colors, count))));
}

}  // namespace

void container_set_linear_gradient(ElementHandle* element, const double* points, const double* positions,
                                   const uint32_t* colors, int32_t count) {
  if (!points) return;
  set_gradient(element, positions, colors, count, [&](std::vector<orv_ui::GradientStop> stops) {
    return orv_ui::LinearGradientBrush{{points[0], points[1]}, {points[2], points[3]}, std::move(stops)};
  });
}

void container_set_radial_gradient(ElementHandle* element, double cx, double cy, double radius,
                                   const double* positions, const uint32_t* colors, int32_t count) {
  set_gradient(element, positions, colors, count, [&](std::vector<orv_ui::GradientStop> stops) {
    return orv_ui::RadialGradientBrush{{cx, cy}, radius, radius, std::move(stops)};
  });
}

void container_set_conic_gradient(ElementHandle* element, double cx, double cy, double angle,
                                  const double* positions, const uint32_t* colors, int32_t count) {
  Element* c = container_of(element);
  SurfaceState* s = c ? surface_state_of(c) : nullptr;
  if (!s || !positions || !colors || count < 1) return;
  stop_color_animation(*c);
  s->conic_stops.clear();
  for (int32_t i = 0; i < count; ++i) s->conic_stops.push_back({to_f32(positions[i]), colors[i]});
  sort_gradient_stops(s->conic_stops);
  s->conic_cx = to_f32(cx);
  s->conic_cy = to_f32(cy);
  s->conic_angle = to_f32(angle);
  s->rendered_width = s->rendered_height = -1;
  render_conic(*s);
}

}  // namespace orv_toolkit_xaml_sys::shim
