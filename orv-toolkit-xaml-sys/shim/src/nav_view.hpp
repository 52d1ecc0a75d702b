#pragma once
// The navigation element: a navigation view whose pane holds a menu (items
// under optional section headers, with leading and trailing icons) and
// whose content is a canvas the backend lays pages out on; or, made with
// `tabs`, a grid of a document tab strip over that canvas (doc_tabs.hpp).
// Programmatic changes (items, selection, tab sync) report no selection.

#include <cstdint>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv/ui/navigation_view.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* nav_new(uint64_t ctx, OrvXamlIntCallback on_select, OrvXamlSizeCallback on_resize,
                       OrvXamlCallback on_back, ElementHandle** out_content, int32_t minimal,
                       int32_t right_to_left, int32_t tabs, int32_t add_button, const char* add_label,
                       OrvXamlTabCallback on_tab);
void nav_content(ElementHandle* nav, ElementHandle* element);
void nav_set_page(ElementHandle* nav, ElementHandle* element);
void nav_set_back(ElementHandle* nav, int32_t visible);
void nav_set_header(ElementHandle* nav, const char* title);
void nav_set_items(ElementHandle* nav, const char* titles, const char* leading_images, const char* leading_icons,
                   const char* leading_colors, const char* trailing_images, const char* trailing_icons,
                   const char* trailing_colors, const char* headers);
// 1 minimal, 2 top, 3 compact, anything else the open left pane.
void nav_set_pane(ElementHandle* nav, int32_t mode);
void nav_set_selected(ElementHandle* nav, int32_t index);

// Raised while the shim changes a navigation element or tab strip itself;
// selection handlers stay silent while it is above 0.
class ProgrammaticSelection {
 public:
  ProgrammaticSelection();
  ~ProgrammaticSelection();
  ProgrammaticSelection(const ProgrammaticSelection&) = delete;
  ProgrammaticSelection& operator=(const ProgrammaticSelection&) = delete;
  static bool active();
};

// The content canvas: left to right, stretched, reporting its size.
orv_ui::Ref<orv_ui::Element> nav_content_canvas(uint64_t ctx, OrvXamlSizeCallback on_resize);

// The navigation views made with the standard pane, oldest first, that are
// still alive.
std::vector<orv_ui::Element*> sidebar_views();
// Turns a navigation element, either form, as it is made in that direction;
// false for other handles.
bool nav_set_flow_direction(ElementHandle* nav, int32_t right_to_left);
// The view of a navigation element; null for other handles.
orv_ui::NavigationView* navigation_view_of(ElementHandle* nav);
// The sidebar toggle: the first live view's pane goes from left to minimal
// and closed, or from any other mode to left and 240 wide. False when there
// is no view.
bool toggle_first_sidebar();

}  // namespace orv_toolkit_xaml_sys::shim
