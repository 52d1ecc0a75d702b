#pragma once
// Autodrive: a small scripted driver for demonstrations and smoke runs.
// ORV_AUTODRIVE holds commands separated by ";", each split at ":" into at
// most three parts (the third keeps any further ":"):
//
//   shot:<path>              a PNG snapshot of the window, written to path
//   <id>:tap | press         a tap at the node's centre, or a press
//   <id>:drag:<dx>:<dy>      a pan from the centre, translated by (dx, dy)
//   <id>:text:<t>            sets the node's text, then reports the change
//   <id>:value:<f>           a value change
//   <id>:toggle:true         a toggle (anything but "true" is false)
//   <id>:select:<i>          a selection (-1 when <i> is not an integer)
//
// It has no replies: a problem is logged at warn and the next command runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "orv/core/backend/backend.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core::autodrive {

using tree::NodeId;

struct Press {
  bool operator==(const Press&) const = default;
};
struct TextChanged {
  std::string text;
  bool operator==(const TextChanged&) const = default;
};
struct Toggled {
  bool on = false;
  bool operator==(const Toggled&) const = default;
};
struct ValueChanged {
  double value = 0;
  bool operator==(const ValueChanged&) const = default;
};
struct Selection {
  std::int64_t index = -1;
  bool operator==(const Selection&) const = default;
};
struct Tap {
  double x = 0, y = 0;
  bool operator==(const Tap&) const = default;
};
struct Pan {
  double x = 0, y = 0, dx = 0, dy = 0;
  std::uint8_t phase = 0;  // 0 began, 1 changed, 2 ended
  bool operator==(const Pan&) const = default;
};
// Synthetic native events, delivered exactly as if the backend had sent them.
using SyntheticEvent = std::variant<Press, TextChanged, Toggled, ValueChanged, Selection, Tap, Pan>;
// The event's index in the native event type: 0, 1, 3, 4, 6, 12 or 22.
std::uint8_t native_event_index(const SyntheticEvent& event);

// What the script acts on.
class AutodriveHost {
 public:
  virtual ~AutodriveHost() = default;
  virtual PngResult snapshot_png() = 0;
  virtual std::optional<NodeId> find_by_element_id(std::string_view id) = 0;
  virtual std::optional<layout::Rect> frame(NodeId node) = 0;
  virtual void set_node_text(NodeId node, std::string_view text) = 0;
  virtual void send_node_event(NodeId node, SyntheticEvent event) = 0;
};

// Snapshots, lookups and frames through the thread's installed tree; the
// shell supplies text setting and event delivery.
class TreeAutodriveHost : public AutodriveHost {
 public:
  PngResult snapshot_png() override;
  std::optional<NodeId> find_by_element_id(std::string_view id) override;
  std::optional<layout::Rect> frame(NodeId node) override;
};

// The running application: events go through the shell's event queue as
// native events of their index; texts are set through the shell's tree
// wrapper unless another setter is given.
class ShellAutodriveHost : public TreeAutodriveHost {
 public:
  explicit ShellAutodriveHost(std::function<void(NodeId, std::string_view)> set_text = {})
      : set_text_(std::move(set_text)) {}
  void set_node_text(NodeId node, std::string_view text) override;
  void send_node_event(NodeId node, SyntheticEvent event) override;

 private:
  std::function<void(NodeId, std::string_view)> set_text_;
};

// Runs every command of `script` in order, synchronously.
void run_autodrive(std::string_view script, AutodriveHost& host);

}  // namespace orv_core::autodrive
