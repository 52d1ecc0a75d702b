/*
 * Drives windows with made-up input and system changes. Pointer, wheel, key, text and drop input,
 * like scale changes, go into the queue of the window's loop and are not handled inside the call.
 * Clock, modifier, settings and failure controls act at once on the loop, its driver or shared
 * stores.
 */
#include "orv/ui/test_control.hpp"

#include "failure_store.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "settings_store.hpp"
#include "window_registry.hpp"

namespace orv_ui::test_control {

void inject_pointer(Window& window, PointerPhase phase, Point position, PointerDevice device,
                    std::uint32_t pointer_id) {
  PointerInput input{phase, {}};
  input.data.pointer_id = pointer_id;
  input.data.device = device;
  input.data.position = position;
  // A move carries button 1 as a press does, so it reads as a drag and not as hovering; the other
  // phases carry 0.
  input.data.buttons = phase == PointerPhase::down || phase == PointerPhase::move ? 1 : 0;
  window.loop().enqueue_input(window, input);
}

void inject_wheel(Window& window, Point position, double delta, bool horizontal) {
  PointerInput input{PointerPhase::wheel, {}};
  input.data.position = position;
  input.data.wheel_delta = delta;
  input.data.horizontal_wheel = horizontal;
  window.loop().enqueue_input(window, input);
}

void inject_key(Window& window, std::uint32_t key, bool down, std::uint32_t modifiers) {
  window.loop().enqueue_input(window, KeyInput{down, {key, false, modifiers}});
}

void inject_text(Window& window, std::string text) { window.loop().enqueue_input(window, TextInput{std::move(text)}); }

void click_at(Window& window, Point position) {
  inject_pointer(window, PointerPhase::down, position);
  inject_pointer(window, PointerPhase::up, position);
}

void inject_outside_drop(Window& window, Point position, std::shared_ptr<const DataPackage> data) {
  window.loop().enqueue_input(window, OutsideDropInput{position, std::move(data)});
}

// Builds its input by hand because inject_pointer() can only send buttons 1 or 0, and this press
// needs 2.
void right_click_at(Window& window, Point position) {
  PointerInput down{PointerPhase::down, {}};
  down.data.position = position;
  down.data.buttons = 2;
  window.loop().enqueue_input(window, down);
  PointerInput up{PointerPhase::up, {}};
  up.data.position = position;
  window.loop().enqueue_input(window, up);
}

void move_to_scale(Window& window, double scale) {
  WindowMessage message{WindowMessage::Type::scale_changed, {}};
  message.scale = scale;
  window.loop().enqueue_message(window, message);
}

void advance_clock(Loop& loop, std::chrono::milliseconds ms) { loop.advance(ms); }

// Does nothing when the loop runs on a driver other than the headless one.
void hold_modifiers(Loop& loop, std::uint32_t modifiers) {
  if (auto* headless = dynamic_cast<HeadlessDriver*>(&loop.driver()))
    headless->set_held_modifiers(modifiers);
}

// Equal settings are dropped, so neither windows nor watchers hear of them. The old value is
// copied before it is overwritten, and the new one is stored before anyone is told, so a watcher
// that reads the store finds the new settings.
void set_system_settings(const SystemSettings& settings) {
  if (settings == settings_storage()) return;
  SystemSettings before = settings_storage();
  settings_storage() = settings;
  for (Window* w : open_windows()) w->loop().enqueue_message(*w, {WindowMessage::Type::settings_changed, {}});
  notify_settings_watchers(before, settings);
}

// Goes through set_system_settings(), so windows and watchers are told if this changes anything.
void reset_system_settings() { set_system_settings(SystemSettings{}); }

void arm_failure(std::string_view name, int count) { arm_failure_count(name, count); }

void disarm_all_failures() { clear_failures(); }

}  // namespace orv_ui::test_control
