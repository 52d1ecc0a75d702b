/*
 * Maps each event to its route: pointer, tap, hold, key, character and focus events bubble, the
 * two preview key events tunnel, and any value without a case goes direct.
 */
#include "orv/ui/event.hpp"

namespace orv_ui {

Routing routing_of(Event event) {
  switch (event) {
    case Event::pointer_pressed:
    case Event::pointer_moved:
    case Event::pointer_released:
    case Event::pointer_wheel_changed:
    case Event::tapped:
    case Event::double_tapped:
    case Event::holding:
    case Event::pointer_canceled:
    case Event::key_down:
    case Event::key_up:
    case Event::character_received:
    case Event::got_focus:
    case Event::lost_focus: return Routing::bubble;
    case Event::preview_key_down:
    case Event::preview_key_up: return Routing::tunnel;
    default: return Routing::direct;
  }
}

}  // namespace orv_ui
