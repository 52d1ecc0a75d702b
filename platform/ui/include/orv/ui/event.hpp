#pragma once
// Events and their arguments. Routed events travel from their original
// source towards the root (bubbling) or, for the preview key events, from the
// root towards the source (tunnelling). A handler registered with
// `handled_too` still runs after an earlier handler set `handled`.

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "orv/ui/geometry.hpp"
#include "orv/ui/property.hpp"

namespace orv_ui {

class Element;

enum class Event : std::uint16_t {
  // Bubbling pointer events.
  pointer_pressed, pointer_moved, pointer_released, pointer_wheel_changed, tapped,
  // Direct pointer events.
  pointer_entered, pointer_exited, pointer_capture_lost,
  // Keys: previews tunnel, the rest bubble.
  preview_key_down, preview_key_up, key_down, key_up, character_received,
  // Focus (bubbling).
  got_focus, lost_focus,
  // Lifetime and layout (direct).
  loaded, unloaded, size_changed,
  // Control events.
  click, value_changed, checked, unchecked, opened, closed, selection_changed,
  // A check box's state became unset; a toggle switch flipped.
  indeterminate, toggled,
  // The text of an editable element changed; its context menu is about to open.
  text_changed, context_menu_opening,
  // Picker values changed.
  color_changed, date_changed, time_changed,
  // A hyperlink run of a text element was clicked (direct, on the text element).
  hyperlink_click,
  // Recognised gestures: a second tap, a touch or pen held still (bubbling);
  // a pointer the system took away (bubbling);
  // manipulations of the element whose manipulation mode asks for them (direct).
  double_tapped, holding, pointer_canceled, manipulation_started, manipulation_delta, manipulation_completed,
  // Scroll viewers (direct): view moves and direct manipulations of the content.
  view_changing, view_changed, direct_manipulation_started, direct_manipulation_completed,
  // Drag and drop (direct): on the source, then on the drop targets under the pointer.
  drag_starting, drop_completed, drag_enter, drag_over, drag_leave, drop,
  // An auto-suggest box (direct): a suggestion was chosen, by arrow keys or a
  // click (`selected_index` names it); the query was submitted with Enter or
  // a click (`selected_index` names the chosen suggestion, or is -1).
  suggestion_chosen, query_submitted,
  // An editable combo box's typed text was submitted with Enter (direct).
  text_submitted,
  count_
};

enum class Routing { direct, bubble, tunnel };
Routing routing_of(Event event);

enum class PointerDevice : std::uint8_t { mouse, touch, pen };

struct PointerData {
  std::uint32_t pointer_id = 1;
  PointerDevice device = PointerDevice::mouse;
  Point position;              // window coordinates
  std::uint32_t buttons = 0;   // bit 0 left, 1 right, 2 middle
  double wheel_delta = 0;      // positive away from the user
  bool horizontal_wheel = false;
  double pressure = 0.5;       // 0..1; devices that sense none report one half
};

// kModRightAlt is set together with kModAlt when the right Alt key is held.
enum Modifier : std::uint32_t { kModShift = 1, kModControl = 2, kModAlt = 4, kModMeta = 8, kModRightAlt = 16 };

struct KeyData {
  std::uint32_t key = 0;       // virtual-key code
  bool repeat = false;
  std::uint32_t modifiers = 0;
};

struct CharacterData {
  char16_t unit = 0;           // one UTF-16 unit; a pair arrives as two events
  bool repeat = false;         // the key that typed it was already down
};

struct SizeData {
  Size previous, current;
};

struct ValueChangeData {
  Prop prop{};
  Value old_value, new_value;
};

struct LinkData {
  int link = -1;  // the run's hyperlink number
};

enum class HoldingState : std::uint8_t { started, completed, canceled };

struct HoldingData {
  Point position;  // window coordinates
  HoldingState state = HoldingState::started;
  PointerDevice device = PointerDevice::touch;
};

// A manipulation's state; cumulative values count from its start.
struct ManipulationData {
  Point position;                // window coordinates
  Point translation;             // cumulative
  double scale = 1, rotation = 0;  // cumulative; rotation in degrees
  Point velocity;                // linear, pixels per millisecond
  // Set by a handler to end the manipulation after this event.
  std::shared_ptr<bool> complete_requested = std::make_shared<bool>(false);
  void complete() const { *complete_requested = true; }
};

struct ViewChangeData {
  bool intermediate = false;  // view_changed: more changes follow
  bool inertial = false;      // view_changing: the content coasts
};

class DragEvent;
using DragEventRef = std::shared_ptr<DragEvent>;

using EventPayload = std::variant<std::monostate, PointerData, KeyData, CharacterData, SizeData, ValueChangeData,
                                  LinkData, HoldingData, ManipulationData, ViewChangeData, DragEventRef>;

struct EventArgs {
  Event event{};
  Element* original_source = nullptr;
  bool handled = false;
  EventPayload payload;

  const PointerData& pointer() const { return std::get<PointerData>(payload); }
  const KeyData& key() const { return std::get<KeyData>(payload); }
};

using EventHandler = std::function<void(Element& sender, EventArgs& args)>;
using HandlerToken = std::uint64_t;

}  // namespace orv_ui
