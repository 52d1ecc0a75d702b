#pragma once
// The per-thread table of gesture records, keyed by the node's 64-bit
// context word. A record is made the first time something needs one for a
// node and removed with the node.

#include <cstdint>
#include <unordered_map>

#include "orv/core/gesture/gesture_record.hpp"

namespace orv_core::gesture {

class GestureState {
 public:
  // Marks the kind as listened for and keeps the option byte it came with.
  void configure_gesture(std::uint64_t node, GestureKind kind, std::uint8_t option = 0);
  void set_gesture_drag_axis(std::uint64_t node, DragAxis axis);

  bool has_gesture_state(std::uint64_t node) const { return records_.contains(node); }
  // The pan velocity for Pan, the drag velocity for every other kind.
  Point gesture_velocity(std::uint64_t node, GestureKind kind) const;
  // The native side's own velocity for the gesture, used when it ends.
  void set_gesture_velocity_report(std::uint64_t node, GestureKind kind, Point velocity);

  // A drag's translation since it began.
  void track_drag(std::uint8_t phase, double time, Point translation, std::uint64_t node);
  // A pan's translation increment since its previous report.
  void track_pan(std::uint8_t phase, Point increment, double time, std::uint64_t node);

  // The node's record, made when missing. Valid until the next change of
  // the table.
  GestureRecord& entry(std::uint64_t node) { return records_[node]; }
  void remove_gesture_state(std::uint64_t node) { records_.erase(node); }
  std::size_t size() const { return records_.size(); }

 private:
  std::unordered_map<std::uint64_t, GestureRecord> records_;
};

}  // namespace orv_core::gesture
