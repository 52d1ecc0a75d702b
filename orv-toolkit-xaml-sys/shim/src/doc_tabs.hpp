#pragma once
// The document-tabs form of the navigation element: a grid whose first row
// is a 48-pixel tab strip and whose second is the content canvas. Tabs are
// keyed by the backend's texts; selection, close, add and drag end are
// reported through the navigation element's callbacks.

#include <cstdint>

#include "orv_xaml.h"

namespace orv_ui {
class TabView;
}

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* doc_tabs_new(uint64_t ctx, OrvXamlIntCallback on_select, OrvXamlSizeCallback on_resize,
                            ElementHandle** out_content, int32_t right_to_left, int32_t add_button,
                            const char* add_label, OrvXamlTabCallback on_tab);
void doc_tabs_show(ElementHandle* nav, int32_t show);
// `titles` and `keys` are lists separated by 0x1F; entry i of both is tab i.
void doc_tabs_sync(ElementHandle* nav, const char* titles, const char* keys);
// Selects the index-th tab, unchecked; false when `nav` has no tab strip.
bool doc_tabs_select(ElementHandle* nav, int32_t index);
// Turns a document-tabs element's strip around; false when `nav` is not one.
bool doc_tabs_set_flow_direction(ElementHandle* nav, int32_t right_to_left);
// The tab strip of a document-tabs element, or null (test support).
orv_ui::TabView* tab_strip_of(ElementHandle* nav);

}  // namespace orv_toolkit_xaml_sys::shim
