#pragma once
// How image requests reach the UI thread's tree. The shell implements it
// over its tree slot and event pump; tests implement it over a bare tree.

#include <cstdint>
#include <functional>

#include "orv/core/image/canvas_support.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_core::image {

enum class TreeSlot { Absent, Free, InUse };

class ImageHost {
 public:
  virtual ~ImageHost() = default;
  virtual TreeSlot tree_slot() const = 0;
  // Runs `op` on the installed tree, then the event pump when events are
  // pending, then the deferred calls. Stops the program when no tree is
  // installed or the tree is in use.
  virtual void backend_call(const std::function<void(tree::NodeOps&)>& op) = 0;
  // Runs `op` on the free tree with no catch-up afterwards.
  virtual void with_tree(const std::function<void(tree::NodeOps&)>& op) = 0;
  // Makes the next backend call run the event pump.
  virtual void set_events_pending() = 0;
  // The packed canvas export support (canvas_support.hpp), asked with no
  // catch-up afterwards; kNoCanvasAnswer while the tree is absent or in use.
  virtual std::uint32_t canvas_export_support() {
    std::uint32_t packed = kNoCanvasAnswer;
    if (tree_slot() == TreeSlot::Free)
      with_tree([&](tree::NodeOps& tree) { packed = ask_canvas_export_support(tree); });
    return packed;
  }
};

}  // namespace orv_core::image
