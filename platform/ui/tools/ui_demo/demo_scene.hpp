#pragma once
// The demo's element tree: a grid holding a rounded card with a shadow,
// text in Latin, Arabic and Japanese, a button and an image. The golden
// image test renders the same tree.

#include "orv/ui/element.hpp"

namespace ui_demo {

inline constexpr orv_ui::Size kDemoSize{480, 320};

orv_ui::Ref<orv_ui::Element> build_demo_scene();

}  // namespace ui_demo
