#pragma once
// A container's look through the shim's container setters: background
// (colour or gradient), border, shadow, corners and the card, page or custom
// surface. The style last applied is kept per element; a style that depends
// on the theme is recorded and pushed again when the theme changes.

#include <optional>

#include "orv/core/backend/backend.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/paint/paint.hpp"
#include "orv/spec/theme/palette.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

// The surface a node's container props describe.
SurfaceStyle surface_from_props(const orv_core::tree::ContainerProps& props);
bool surface_uses_theme(const SurfaceStyle& style);

// Pushes every part (or, without full styling, only a solid background);
// with `additive`, parts the style lacks stay as the element has them.
void push_container_style(ElementHandle* element, const SurfaceStyle& style,
                          const orv_spec::ThemePalette& palette, bool additive);
// Pushes with the current palette and records it when it depends on the theme.
void apply_container_style(ElementHandle* element, const SurfaceStyle& style, bool additive);
// A custom surface; ignored once the element is a card or page.
void apply_container_surface(ElementHandle* element, const SurfaceStyle& style);
// The card, page or custom mode of a style.
void apply_container_mode(ElementHandle* element, SurfaceStyle style);
// Only the background, a solid colour animated when an animation is given.
void apply_container_background(ElementHandle* element, const std::optional<orv_spec::Paint>& paint,
                                const orv_core::Animation& animation);

std::optional<SurfaceStyle> stored_surface(ElementHandle* element);

}  // namespace orv_toolkit_winui
