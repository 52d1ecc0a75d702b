#include "orv/toolkit_winui/named_images.hpp"

#include "orv/core/menu/menu_lines.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"

namespace orv_toolkit_winui {

ElementHandle* create_named_image(const std::string& name, std::int32_t scaling,
                                  const std::optional<orv_spec::ColorRef>& tint, bool icon) {
  const std::int32_t mode = (icon ? 2 : 0) + (tint ? 1 : 0);
  const std::uint32_t packed = pack_optional_argb(tint);
  if (const std::optional<std::string> vector = vector_icon_text(name)) {
    const std::string text = to_shim_text(*vector);
    if (ElementHandle* element = orv_xaml_vector_icon_new(text.c_str(), scaling, packed, mode))
      return element;
  }
  if (mode == 1) {
    const std::string path = to_shim_text(image_path_text(name));
    if (!path.empty()) {
      if (ElementHandle* element = orv_xaml_image_source_new(path.c_str(), scaling)) {
        orv_xaml_image_view_set_recolor(element, packed, 1);
        return element;
      }
    }
  }
  if (mode != 0) {
    const std::string file = to_shim_text(image_file_name(name));
    if (!file.empty()) {
      if (ElementHandle* element = orv_xaml_imageicon_new(file.c_str(), scaling, packed, mode))
        return element;
    }
  }
  const std::string path = to_shim_text(image_path_text(name));
  return orv_xaml_image_source_new(path.c_str(), scaling);
}

void apply_button_content(ElementHandle* button, const std::string& title, const ButtonIcon& icon,
                          std::uint8_t style) {
  std::string glyph, image_name, vector;
  if (const auto* builtin = std::get_if<BuiltinIcon>(&icon)) {
    glyph = orv_core::menu::icon_glyph_code(builtin->code);
  } else if (const auto* named = std::get_if<NamedIcon>(&icon)) {
    image_name = named->name;
    vector = vector_icon_text(named->name).value_or("");
  }
  const std::string label = to_shim_text(title);
  image_name = to_shim_text(image_name);
  vector = to_shim_text(vector);
  orv_xaml_button_set_content(button, label.c_str(), glyph.c_str(), image_name.c_str(),
                              vector.c_str(), style);
}

void apply_visibility_plan(const std::vector<std::pair<ElementHandle*, bool>>& plan) {
  for (const auto& [element, visible] : plan) orv_xaml_set_visible(element, visible ? 1 : 0);
}

}  // namespace orv_toolkit_winui
