#pragma once
// Input as drivers deliver it to a window: real SDL events and injected test
// input take the same form and the same path.

#include <memory>
#include <string>
#include <variant>

#include "orv/ui/event.hpp"

namespace orv_ui {

enum class PointerPhase { down, move, up, cancel, wheel };

struct PointerInput {
  PointerPhase phase = PointerPhase::move;
  PointerData data;
};

struct KeyInput {
  bool down = true;
  KeyData data;
};

// Typed text in UTF-8; delivered as one character event per UTF-16 unit.
struct TextInput {
  std::string text;
  bool repeat = false;  // typed by auto-repeat of a key already down
};

class DataPackage;

// Files or text another program dropped on the window, at a window point.
struct OutsideDropInput {
  Point position;
  std::shared_ptr<const DataPackage> data;
};

using InputEvent = std::variant<PointerInput, KeyInput, TextInput, OutsideDropInput>;

// The virtual-key codes the layer itself acts on.
inline constexpr std::uint32_t kKeyBack = 0x08, kKeyTab = 0x09, kKeyEnter = 0x0D,
                               kKeyEscape = 0x1B, kKeySpace = 0x20, kKeyPageUp = 0x21, kKeyPageDown = 0x22,
                               kKeyEnd = 0x23, kKeyHome = 0x24,
                               kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28,
                               kKeyF4 = 0x73;

}  // namespace orv_ui
