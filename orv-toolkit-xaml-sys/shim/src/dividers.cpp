/*
 * Makes a line one unit thick from a border element, coloured by a theme resource when no theme
 * override is in force and that resource is a non-null brush, and by a fixed grey otherwise.
 */
#include "dividers.hpp"

#include <utility>

#include "elements.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/resources.hpp"
#include "records.hpp"
#include "theme.hpp"

namespace orv_toolkit_xaml_sys::shim {

using orv_ui::Element;
using orv_ui::Prop;

// Grey at a fifth of full opacity: the divider colour under a fixed theme.
constexpr orv_ui::Color kFixedDivider{0x33, 0x80, 0x80, 0x80};

ElementHandle* divider_new(int32_t vertical) {
  orv_ui::Ref<Element> line = create_element(orv_ui::Kind::border);
  line->set(vertical ? Prop::width : Prop::height, 1.0);
  orv_ui::BrushRef brush;
  if (!theme_override_in_force()) {
    auto found = orv_ui::application_resources().lookup("DividerStrokeColorDefaultBrush", "Default");
    if (auto* b = found ? std::get_if<orv_ui::BrushRef>(&*found) : nullptr; b && *b) {
      // The lookup only proves that a usable brush exists; the property gets the key, not the
      // brush found.
      line->set(Prop::background, orv_ui::ThemeKey{"DividerStrokeColorDefaultBrush"});
      return new_handle(std::move(line));
    }
  }
  line->set(Prop::background, orv_ui::solid(kFixedDivider));
  return new_handle(std::move(line));
}

}  // namespace orv_toolkit_xaml_sys::shim
