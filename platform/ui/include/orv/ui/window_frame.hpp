#pragma once
// What a top-level window looks like to the desktop: where it is, its
// title, its show state, size limits and behaviours. The window keeps the
// values; the driver makes them real (the headless driver only keeps them).

#include <cstdint>
#include <functional>
#include <string>

#include "orv/ui/geometry.hpp"

namespace orv_ui {

enum class ShowState { normal, minimised, maximised };

// Pointer cursors a window can show over its client area.
enum class Cursor : std::uint8_t {
  arrow, text, wait, cross, up_arrow, size_nwse, size_nesw, size_we, size_ns, size_all,
  not_allowed, hand, busy, help, pin, person, hidden,
};

// Non-client areas a frameless window's hit-test hook may answer.
enum class HitArea : std::uint8_t {
  client, caption, left, right, top, bottom, top_left, top_right, bottom_left, bottom_right,
};

struct WindowFrame {
  Point position{0, 0};     // the outer top-left corner, in pixels
  bool positioned = false;  // false: wherever the desktop puts it
  ShowState show = ShowState::normal;
  bool decorated = true;    // false: the whole window is client area
  bool resizable = true;
  bool minimise_button = true;
  bool maximise_button = true;
  bool closable = true;
  bool visible = true;
  bool topmost = false;
  bool skip_taskbar = false;
  bool private_content = false;  // kept out of screen captures
  Size min_size{0, 0};      // 0: no limit
  Size max_size{0, 0};
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

}  // namespace orv_ui
