#pragma once
// A node that accepts drops: decides, while a drag hovers and when it is
// released, whether to take it and with which operation, and runs the node's
// handlers. A failing handler is contained and counts as answering 0.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orv/spec/drag_payload.hpp"

namespace orv_spec {

// Operation 0 refuses the drag; the meaning of 1 to 3 belongs to backends.
inline constexpr std::uint8_t kNoDropOperation = 0;
inline constexpr std::uint8_t kDefaultDropOperation = 1;

struct DragInfo {
  std::vector<std::string> offered_types;
  std::vector<std::uint8_t> allowed_operations;
  double x = 0;
  double y = 0;
  std::uint8_t flags = 0;  // passed through to the drop handler
};

struct DropEvent {
  DragPayload payload;
  double x = 0;
  double y = 0;
  std::uint8_t flags = 0;
  std::uint8_t operation = 0;
};

// Copies share the hovering state, so the backend may work on a copy.
struct DropTarget {
  std::vector<std::string> accepted_types;
  std::shared_ptr<const std::function<std::uint8_t(DropEvent)>> on_drop_handler;
  std::shared_ptr<bool> hovering = std::make_shared<bool>(false);
  std::shared_ptr<const std::function<std::uint8_t(const DragInfo&)>> accept;
  std::shared_ptr<const std::function<void(const DragInfo&)>> enter;
  std::shared_ptr<const std::function<void()>> leave;

  // On entering and on every move. The enter handler runs once per arrival.
  std::uint8_t on_drag_over(const DragInfo& info) const;
  void on_drag_leave() const;
  // The drop handler's answer, 0 when refused. Hovering ends either way.
  std::uint8_t on_drop(DragInfo info, DragPayload payload) const;

 private:
  std::uint8_t decide(const DragInfo& info) const;
  void end_hover() const;
};

}  // namespace orv_spec
