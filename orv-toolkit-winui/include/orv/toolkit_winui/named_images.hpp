#pragma once
// What native element an application's named image becomes, from what
// exists for the name: a vector icon, a tinted raster image, a bitmap icon
// or a plain raster image. Also a button's title and icon, and a node's
// visibility plan.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "orv/spec/color/color_ref.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_winui {

// The tint and the icon flag make the image mode: icon × 2 + (tinted ? 1 : 0).
ElementHandle* create_named_image(const std::string& name, std::int32_t scaling,
                                  const std::optional<orv_spec::ColorRef>& tint, bool icon);

struct BuiltinIcon {
  std::uint8_t code = 0;
};
struct NamedIcon {
  std::string name;
};
using ButtonIcon = std::variant<std::monostate, BuiltinIcon, NamedIcon>;
void apply_button_content(ElementHandle* button, const std::string& title, const ButtonIcon& icon,
                          std::uint8_t style);

// Shows or hides each element of the plan, in order.
void apply_visibility_plan(const std::vector<std::pair<ElementHandle*, bool>>& plan);

}  // namespace orv_toolkit_winui
