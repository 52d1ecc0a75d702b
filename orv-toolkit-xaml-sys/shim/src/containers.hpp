#pragma once
// Containers: canvases whose look comes from decoration children with fixed
// names ("orv_bg", "orv_surface", "orv_edge", "orv_shadow"), which take no
// pointer input, sit at the top left and follow the container's size; a
// surface's corners, edge, clip, shadow and gradients; covers and cards.

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas_texts.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

// The fill state of a container that was given a surface.
struct SurfaceState {
  float radius = 0;           // never negative
  uint32_t corner_mask = 15;  // 1 top-left, 2 top-right, 4 bottom-right, 8 bottom-left
  uint32_t clip = 0;          // 1: the content is clipped to the rounded shape
  float width = 0, height = 0;
  orv_ui::Ref<orv_ui::Element> surface;
  orv_ui::Ref<orv_ui::Element> edge;
  double edge_width = 0;
  orv_ui::Ref<orv_ui::Element> shadow;  // the "orv_shadow" host, once a shadow was cast
  std::vector<GradientStop> conic_stops;
  float conic_cx = 0.5f, conic_cy = 0.5f, conic_angle = 0;
  float rendered_width = -1, rendered_height = -1;
};

// The state of a container with a surface, or null.
SurfaceState* surface_state_of(const orv_ui::Element* container);
// The container's background rectangle ("orv_bg", its first child), or null.
orv_ui::Element* bg_rect_of(const orv_ui::Element& container);

// A closed rectangle of width x height whose corners named by `mask` are
// rounded with min(radius, half the shorter side), never below 0.
orv_ui::GeometryRef rounded_rect_path(double width, double height, double radius, uint32_t mask);

// Brings a container's surface decorations and corner clip to a new size
// at once, before layout reports it.
void resize_container_decorations(orv_ui::Element& container, double width, double height);

ElementHandle* container_new();
void container_set_background(ElementHandle* element, uint32_t color);
void container_animate_color(ElementHandle* element, uint32_t color, const OrvAnim* timing);
void container_set_card(ElementHandle* element, double radius);
// Takes away the background the container was given (colour, card, page,
// surface fill or gradient, and a colour still animating), so it paints none
// of its own; corners, clip, edge and shadow stay.
void free_fill(ElementHandle* element);
void cover_page(ElementHandle* element);
void cover_escape(ElementHandle* element, uint64_t ctx, OrvXamlCallback callback);
// A plain Escape that nothing in `window` took: the callback of the cover
// shown there, and not behind its modal layer, that was given its
// accelerator last; answers whether one ran.
bool run_cover_escape(const orv_ui::Window& window, const orv_ui::KeyInput& key);
void container_set_surface(ElementHandle* element, double radius, int32_t corner_mask, int32_t clip);
void container_set_border(ElementHandle* element, uint32_t color, double width);
void container_set_corner(ElementHandle* element, double radius);
void container_set_shadow(ElementHandle* element, uint32_t color, double blur, double dx, double dy);
void container_set_linear_gradient(ElementHandle* element, const double* points, const double* positions,
                                   const uint32_t* colors, int32_t count);
void container_set_radial_gradient(ElementHandle* element, double cx, double cy, double radius,
                                   const double* positions, const uint32_t* colors, int32_t count);
void container_set_conic_gradient(ElementHandle* element, double cx, double cy, double angle,
                                  const double* positions, const uint32_t* colors, int32_t count);

}  // namespace orv_toolkit_xaml_sys::shim
