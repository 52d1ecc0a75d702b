// Gestures a node listens for, and the ancestors that listen for them.

#include <algorithm>

#include "orv/base/console_text.hpp"
#include "orv/base/log.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_core::tree {
namespace {

// Indexed by the value of GestureKind, so the order here must follow the enum.
constexpr std::string_view kGestureNames[] = {"Tap",     "LongPress", "DoubleTap", "Press", "Touches",
                                              "Drag",    "Hover",     "Pinch",     "Rotate", "Pan"};

std::string_view gesture_name(GestureKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < std::size(kGestureNames) ? kGestureNames[index] : "Unknown";
}

// An optional element id as warnings write it: Some("id") or None.
std::string gesture_warning_id(const std::optional<std::string>& id) {
  return id ? "Some(" + orv::console::quoted(*id) + ")" : std::string("None");
}

// True when the list has at least one of the given kinds; an empty list gives false.
bool holds(const std::vector<std::uint8_t>& list, std::initializer_list<GestureKind> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](GestureKind k) {
    return std::find(list.begin(), list.end(), static_cast<std::uint8_t>(k)) != list.end();
  });
}

}  // namespace

// Records the kind under the node that asked, then attaches the native gesture to the view that
// native_target finds, which may belong to a descendant.
void Tree::enable_gesture(NodeId id, GestureKind kind) {
  // Nothing is kept for a node that is gone: removal could not drop it.
  if (!contains(id)) return;
  auto& kinds = listened_kinds_[id];
  auto byte = static_cast<std::uint8_t>(kind);
  // Keeps each kind once per node. A repeated call still reaches the hook and the backend.
  if (std::find(kinds.begin(), kinds.end(), byte) == kinds.end()) kinds.push_back(byte);
  if (hooks_.gesture_enabled) hooks_.gesture_enabled(id, kind, 0);

  auto owner = native_target(id);
  // Only the native part is given up here: the kind stays recorded, so event_target and
  // ancestor_listener still count this node as a listener.
  if (!owner) {
    ORV_LOG(orv::log::warn, "orv_core::tree",
            "enable_gesture({}) found no native view under the target node — the gesture will not "
            "fire natively (attach it to a piece with a native handle)",
            gesture_name(kind));
    return;
  }
  const TreeNode* n = node(*owner);
  if (kind == GestureKind::Tap && n->kind == "orv.button") {
    ORV_LOG(orv::log::warn, "orv_core::tree",
            "tap gesture attached to native button NodeId({}v{}) (id: {}): use .action(...) instead "
            "of .on_tap(...) or .on_tap_at(...). A separate gesture recognizer can delay pressed "
            "feedback and bypass native keyboard, accessibility, and disabled behavior",
            owner->index, owner->version,
            gesture_warning_id(n->element_id));
  }
  // Gets the owner's view but the asking node's id, which differ when the view sits further down.
  backend_->enable_gesture(*n->native_view, id, byte);
}

// Starts at the parent, so the node's own gestures never count, and returns the nearest ancestor
// that matches.
std::optional<NodeId> Tree::ancestor_listener(NodeId id, GestureKind kind) const {
  if (listened_kinds_.empty()) return std::nullopt;
  const TreeNode* n = node(id);
  for (NodeId current = n ? n->parent : NodeId::null(); const TreeNode* a = node(current);
       current = a->parent) {
    auto it = listened_kinds_.find(current);
    if (it == listened_kinds_.end()) continue;
    using enum GestureKind;
    // Tap and Drag also match related kinds: an ancestor that listens only for Press is found for
    // both, one with only DoubleTap is found for Tap but not for Drag. Other kinds, such as Hover,
    // need an exact match.
    bool match = kind == Tap    ? holds(it->second, {Tap, LongPress, DoubleTap, Press})
                 : kind == Drag ? holds(it->second, {LongPress, Press, Touches, Drag})
                                : holds(it->second, {kind});
    if (match) return current;
  }
  return std::nullopt;
}

}  // namespace orv_core::tree
