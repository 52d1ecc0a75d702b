/*
 * Applies a container's background, border, shadow and corners through the shim and keeps the
 * style last applied to each element. The entry points settle the shape first, then push colours
 * resolved against the element's shown palette. A style that follows the theme also leaves a
 * closure that pushes it again with a new palette. Later calls start from the stored style, so
 * each change has to be stored as well as pushed.
 */
#include "orv/toolkit_winui/container_styling.hpp"

#include "orv/toolkit_winui/anim_record.hpp"
#include "orv/toolkit_winui/record_conversions.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

namespace orv_toolkit_winui {
namespace {

constexpr std::uint8_t kCustom = 255;
constexpr std::uint8_t kPlainCorners = 15;

// Replaces the element's whole record, so flags not passed in fall back to 0.
void store(ElementHandle* element, const SurfaceStyle& style, std::uint8_t flags = 0) {
  winui_state().container_styles.borrow_mut("container styles already borrowed")->insert_or_assign(
      element, ContainerStyleRecord{style, flags});
}

// An element without a record counts as custom, the default mode, with no full styling.
SurfaceStyle stored_or_default(ElementHandle* element) {
  return stored_surface(element).value_or(SurfaceStyle{});
}

void push_background(ElementHandle* element, const orv_spec::Paint& paint,
                     const orv_spec::ThemePalette& palette) {
  if (const orv_spec::ColorRef* solid = paint.solid()) {
    orv_xaml_container_set_background(element, pack_argb(solid->resolve(palette)));
    return;
  }
  // A paint that is not solid is taken to have stops; they are dereferenced unchecked.
  const ShimGradient stops = gradient_stops(*paint.stops(), palette);
  const auto count = static_cast<std::int32_t>(stops.offsets.size());
  if (const auto* linear = std::get_if<orv_spec::LinearGradient>(&paint.value)) {
    const double points[4] = {linear->start.x, linear->start.y, linear->end.x, linear->end.y};
    orv_xaml_container_set_linear_gradient(element, points, stops.offsets.data(), stops.colors.data(), count);
  } else if (const auto* radial = std::get_if<orv_spec::RadialGradient>(&paint.value)) {
    orv_xaml_container_set_radial_gradient(element, radial->center.x, radial->center.y, radial->radius,
                                           stops.offsets.data(), stops.colors.data(), count);
  } else if (const auto* conic = std::get_if<orv_spec::ConicGradient>(&paint.value)) {
    orv_xaml_container_set_conic_gradient(element, conic->center.x, conic->center.y, conic->angle,
                                          stops.offsets.data(), stops.colors.data(), count);
  }
}

void record_fill(ElementHandle* element, const SurfaceStyle& style, bool additive) {
  // An earlier closure holds the earlier style, and a theme change would bring its colours back; a
  // style without theme colours therefore drops it.
  if (!surface_uses_theme(style)) {
    theme_forget(element, ThemeAspect::Fill);
    return;
  }
  theme_note(element, ThemeAspect::Fill,
             std::make_shared<const std::function<void(ElementHandle*, const orv_spec::ThemePalette&)>>(
                 [style, additive](ElementHandle* e, const orv_spec::ThemePalette& palette) {
                   push_container_style(e, style, palette, additive);
                 }));
}

}  // namespace

SurfaceStyle surface_from_props(const orv_core::tree::ContainerProps& props) {
  SurfaceStyle style;
  if (props.shadow) {
    style.shadow_color = props.shadow->color;
    style.shadow_dx = props.shadow->dx;
    style.shadow_dy = props.shadow->dy;
    style.shadow_radius = props.shadow->blur;
  }
  if (props.border) {
    style.border_color = props.border->color;
    style.border_width = props.border->width;
  }
  style.corner_radius = props.corner_radius;
  style.background = props.paint;
  style.corner_mask = props.corner_mask;
  style.mode = props.surface_kind;
  style.clip = props.clip;
  return style;
}

bool surface_uses_theme(const SurfaceStyle& style) {
  return (style.background && style.background->uses_theme()) || follows_theme(style.border_color) ||
         follows_theme(style.shadow_color);
}

// Hands out a copy, so the registry is free again before the caller goes on to the shim.
std::optional<SurfaceStyle> stored_surface(ElementHandle* element) {
  const auto styles = winui_state().container_styles.borrow("container styles already borrowed");
  if (const auto it = styles->find(element); it != styles->end()) return it->second.style;
  return std::nullopt;
}

// With additive set, parts the style lacks are left as the element has them; otherwise they are
// cleared with zeros. Without full styling, nothing but a solid background is pushed, and a
// gradient is passed over.
void push_container_style(ElementHandle* element, const SurfaceStyle& style,
                          const orv_spec::ThemePalette& palette, bool additive) {
  if (!style.full_styling) {
    if (style.background && style.background->solid()) push_background(element, *style.background, palette);
    return;
  }
  if (style.background) {
    push_background(element, *style.background, palette);
  } else if (!additive) {
    orv_xaml_container_set_background(element, 0);
  }
  if (style.border_color) {
    orv_xaml_container_set_border(element, pack_argb(style.border_color->resolve(palette)), style.border_width);
  } else if (!additive) {
    orv_xaml_container_set_border(element, 0, 0);
  }
  // A shadow colour that resolves to alpha 0 counts as no shadow. As that depends on the palette,
  // a theme change can turn the shadow on or off.
  const bool shadow = style.shadow_color && style.shadow_color->resolve(palette).a > 0;
  if (shadow) {
    orv_xaml_container_set_shadow(element, pack_argb(style.shadow_color->resolve(palette)),
                                  style.shadow_radius, style.shadow_dx, style.shadow_dy);
  } else if (!additive) {
    orv_xaml_container_set_shadow(element, 0, 0, 0, 0);
  }
}

void apply_container_style(ElementHandle* element, const SurfaceStyle& style, bool additive) {
  push_container_style(element, style, shown_palette(element), additive);
  record_fill(element, style, additive);
}

void apply_container_surface(ElementHandle* element, const SurfaceStyle& given) {
  // The stored mode decides here, not the one in the given style, which is overwritten below.
  if (stored_or_default(element).mode != kCustom) return;  // a card or page stays
  SurfaceStyle style = given;
  style.mode = kCustom;
  style.full_styling = true;
  orv_xaml_container_set_surface(element, style.corner_radius, style.corner_mask, style.clip);
  store(element, style);
  apply_container_style(element, style, false);
}

// Chooses the shim call that shapes the element by mode, then pushes the colours additively, so
// that what a card or page call has set is not cleared where the style has no value.
void apply_container_mode(ElementHandle* element, SurfaceStyle style) {
  style.full_styling = false;
  // No paint at all is not a gradient; the test needs a background whose solid colour is null.
  const bool gradient = style.background && style.background->solid() == nullptr;
  // These are the parts a plain corner call cannot carry. In custom mode, radius 8 with mask 15
  // and nothing else takes the plain corner call, while radius 8 with mask 3 needs the full
  // surface.
  const bool custom_surface =
      style.mode == kCustom && (style.border_color || gradient || style.shadow_color ||
                                (style.corner_radius > 0 && style.corner_mask != kPlainCorners));
  if (style.mode == 0) {
    orv_xaml_container_set_card(element, style.corner_radius);
  } else if (style.mode == 1) {
    orv_xaml_cover_page(element);
    if (style.corner_radius > 0) orv_xaml_container_set_corner(element, style.corner_radius);
  } else if (custom_surface) {
    orv_xaml_container_set_surface(element, style.corner_radius, style.corner_mask, style.clip);
    // Without this flag the push below would skip the border, the shadow and a gradient.
    style.full_styling = true;
  } else if (style.corner_radius > 0) {
    orv_xaml_container_set_corner(element, style.corner_radius);
  }
  store(element, style);
  apply_container_style(element, style, true);
  // Under an explicit light or dark choice the shim paints a page in a fixed
  // colour that a theme change leaves as it was: it is covered again then,
  // unless a background of the style's own lies over it.
  if (style.mode == 1 && !style.background) note_page_background(element);
}

// Changes the background alone and keeps the rest of the stored style. A solid colour goes through
// the animated call; no paint means colour 0 with no animation. A gradient is pushed with the
// whole style, and the animation is not used.
void apply_container_background(ElementHandle* element, const std::optional<orv_spec::Paint>& paint,
                                const orv_core::Animation& animation) {
  SurfaceStyle style = stored_or_default(element);
  style.background = paint;
  if (!paint || paint->solid() != nullptr) {
    const OwnedAnim anim = paint ? build_orv_anim(animation) : OwnedAnim();
    const std::uint32_t color = paint ? pack_argb(paint->solid()->resolve(shown_palette(element))) : 0;
    orv_xaml_container_animate_color(element, color, anim.get());
    // A theme change pushes the whole style again, not just the colour.
    record_fill(element, style, false);
  } else {
    // A gradient is pushed under full styling only, so an element without it gets its surface set
    // first, from the stored corners and clip. The mode stays, so a card is still a card to later
    // calls.
    if (!style.full_styling) {
      orv_xaml_container_set_surface(element, style.corner_radius, style.corner_mask, style.clip);
      style.full_styling = true;
    }
    apply_container_style(element, style, false);
  }
  // Stored for either branch, so the next background change starts from this paint and from full
  // styling if it was turned on.
  store(element, style);
}

}  // namespace orv_toolkit_winui
