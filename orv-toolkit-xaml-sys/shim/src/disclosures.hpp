#pragma once
// Disclosures (a titled expander), popovers (content in a flyout at an
// anchor) and the inspector (a split view whose content and pane report
// their sizes).

#include <cstdint>

#include "orv/ui/element.hpp"
#include "orv/ui/window.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

ElementHandle* disclosure_new(const char* title, int32_t expanded, uint64_t ctx, OrvXamlIntCallback on_toggle);
// Changes the state without calling back.
void disclosure_expand(ElementHandle* disclosure, int32_t expanded);
void disclosure_set_header(ElementHandle* disclosure, const char* title);
void disclosure_measure(ElementHandle* disclosure, double width, double* out_width, double* out_height);

// 1 when shown. A new popover for the same content first closes the
// earlier one, which then reports nothing.
int32_t popover(ElementHandle* anchor, ElementHandle* content, double width, double height, uint64_t ctx,
                OrvXamlCallback on_dismiss);
// Closes without calling the dismiss callback.
void close_popover(ElementHandle* content);
// Places the open popover of `content`, if any, again at its anchor for the
// size the content has now, kept in the window.
void follow_popover_size(orv_ui::Element& content);
// Closes the popover opened last of those open in `window`, as the user's
// Escape does (it reports); false when none is open.
bool escape_last_popover(const orv_ui::Window& window);
// Opens `content` in a light-dismiss popup below `anchor`, on the root of
// the anchor's tree, kept in the window; null when the anchor is in no
// window's tree.
orv_ui::Ref<orv_ui::Element> open_flyout(orv_ui::Element& anchor, const orv_ui::Ref<orv_ui::Element>& content);

ElementHandle* inspector_new(uint64_t ctx, double pane_width, int32_t open, int32_t pane_left,
                             OrvXamlSizeCallback on_resize, ElementHandle** out_content, ElementHandle** out_pane);
void inspector_set_open(ElementHandle* inspector, int32_t open);

}  // namespace orv_toolkit_xaml_sys::shim
