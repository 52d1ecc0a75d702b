#pragma once
// The small operations through which view creation, updates and the
// callbacks keep the per-thread registries: covers and their layout, field
// writes, label fonts, button menus, gestures, drag regions and images.
// Each borrows one registry for one step and calls out only after releasing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/menu/menu_item.hpp"
#include "orv/spec/color/color_ref.hpp"
#include "orv/toolkit_winui/winui_state.hpp"

namespace orv_toolkit_winui {

// The main window's content size from the shim, else the last one reported.
std::pair<double, double> window_content_size(OrvHostWindow* window);

// Covers: shown over the whole window (or its lower half), in showing order,
// moved into `layer` (none: left where they are).
void cover_show(ElementHandle* layer, ElementHandle* cover, ContextWord context,
                const std::optional<orv_spec::ColorRef>& background, std::pair<double, double> size);
void cover_hide(ElementHandle* cover, ContextWord context);
void layout_covers(double width, double height);
// Records a cover created for the lower half; true when it was new.
bool note_half_cover(ElementHandle* cover);

// The text the backend itself writes into a field, so its echo is swallowed.
void note_field_write(ContextWord context, std::string text);

// The label's font family as a loadable source, resolved once per family;
// a missing family is logged once and the system font stays.
void apply_label_font_family(ElementHandle* label, const std::string& family);

// The menu a button shows when clicked; replaces an earlier one.
void set_button_menu(ContextWord context, ElementHandle* button,
                     std::shared_ptr<const std::function<orv_core::menu::MenuItems()>> builder);

// Enables a shim gesture code on an element once, however often asked.
void enable_gesture_native(ElementHandle* element, ContextWord context, std::int32_t code);
void set_drag_region_native(ElementHandle* element, bool on);

// Registers encoded image bytes with the shim under `key`; the record when
// the shim took them and their size reads, else the key is unregistered.
std::optional<orv_core::ImageInfo> register_image(std::uint64_t key, std::span<const std::uint8_t> bytes);
std::optional<orv_core::ImageInfo> image_info(std::uint64_t key);
// Keeps the record of an image the shim already holds under `key`.
void note_image(std::uint64_t key, const orv_core::ImageInfo& info);
// Drops the record and the shim's copy.
void forget_image(std::uint64_t key);

}  // namespace orv_toolkit_winui
