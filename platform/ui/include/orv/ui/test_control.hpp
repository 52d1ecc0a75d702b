#pragma once
// The test control API: drives the layer the way a user and the system
// would, without a display. Not part of what the shim exposes.

#include <chrono>
#include <string>
#include <string_view>

#include "orv/ui/input.hpp"
#include "orv/ui/settings.hpp"

namespace orv_ui {
class Loop;
class Window;
}

namespace orv_ui::test_control {

// Input is queued like real input and runs on the loop's next turn.
void inject_pointer(Window& window, PointerPhase phase, Point position,
                    PointerDevice device = PointerDevice::mouse, std::uint32_t pointer_id = 1);
void inject_wheel(Window& window, Point position, double delta, bool horizontal = false);
void inject_key(Window& window, std::uint32_t key, bool down, std::uint32_t modifiers = 0);
void inject_text(Window& window, std::string text);
// Another program drops `data` at `position`.
void inject_outside_drop(Window& window, Point position, std::shared_ptr<const DataPackage> data);
// Presses and releases at `position`.
void click_at(Window& window, Point position);
// Presses and releases the right button at `position`.
void right_click_at(Window& window, Point position);

// The window moved to a monitor of another scale.
void move_to_scale(Window& window, double scale);

void advance_clock(Loop& loop, std::chrono::milliseconds ms);
// Headless driver: the modifier keys the keyboard reports as held.
void hold_modifiers(Loop& loop, std::uint32_t modifiers);

// Replaces the system settings; open windows get a settings_changed message.
void set_system_settings(const SystemSettings& settings);
void reset_system_settings();

// The next `count` calls of the named platform operation fail.
void arm_failure(std::string_view name, int count = 1);
void disarm_all_failures();

}  // namespace orv_ui::test_control
