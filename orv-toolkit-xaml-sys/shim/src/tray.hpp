#pragma once
// Status items: icons in the notification area with a tooltip, a primary
// command and a menu, kept in creation order. An icon is redrawn only when
// its glyph, image or template flag change. UI thread only.

#include <cstdint>
#include <string>

namespace orv_toolkit_xaml_sys::shim {

void status_item_set(const char* id, const char* title, const char* glyph, const char* image, int32_t template_image,
                     uint64_t command, const char* menu);
void status_item_retain(const char* ids);
// The shell came back (it restarted): every item is added again, in order.
void taskbar_recreated();
// The first `limit` UTF-16 units of `text`, never ending inside a character.
std::string cut_to_utf16_units(std::string_view text, std::size_t limit);
void clear_status_items();

}  // namespace orv_toolkit_xaml_sys::shim
