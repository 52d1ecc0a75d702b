/*
 * Answers questions about the element tree by running one small lambda per question against
 * NodeOps through backend_call. Lookups by element id feed resolve_element, which turns a miss
 * into a step failure, and visible_frame_check adds a size test on top. No state is kept between
 * calls, so an id is looked up afresh each time.
 */
#include "orv/script/tree_access.hpp"

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/node_ops.hpp"

namespace orv_script::tree_access {

using orv_core::shell::backend_call;
using orv_core::tree::NodeOps;

std::optional<NodeId> find_by_element_id(std::string_view id) {
  return backend_call([&](NodeOps& tree) { return tree.find_by_element_id(id); });
}

std::optional<Rect> frame(NodeId node) {
  return backend_call([&](NodeOps& tree) { return tree.frame(node); });
}

std::optional<NodeId> parent(NodeId node) {
  return backend_call([&](NodeOps& tree) { return tree.parent(node); });
}

bool is_idle() {
  return backend_call([](NodeOps& tree) { return tree.is_idle(); });
}

std::vector<std::string> element_id_prefixes() {
  return backend_call([](NodeOps& tree) { return tree.element_id_prefixes(); });
}

bool native_back() { return false; }

std::expected<Readiness, std::string> window_check(std::optional<NodeId> window, std::uint32_t) {
  // This tree tracks no render revisions: it answers only whether the window
  // is still there.
  auto answer = backend_call([&](NodeOps& tree) { return tree.window_check(window); });
  if (!answer) return std::unexpected(std::move(answer.error()));
  // With NotTracked, a screenshot step sets a capture revision only when it captures in process.
  return Readiness{NotTracked{}};
}

orv_core::PngResult snapshot_png() {
  return backend_call([](NodeOps& tree) { return tree.snapshot_png(); });
}

orv_core::PngResult snapshot_region(NodeId window) {
  return backend_call([&](NodeOps& tree) { return tree.snapshot_window(window); });
}

// Sums the node's origin with those of its ancestors below the main root; the size stays the
// node's own. A node at (5, 5) inside a native view at (10, 20) gives (15, 25).
std::optional<Rect> window_frame(NodeId node) {
  return backend_call([&](NodeOps& tree) -> std::optional<Rect> {
    std::optional<Rect> own = tree.frame(node);
    if (!own) return std::nullopt;
    Rect result = *own;
    const NodeId root = tree.main_root();
    for (std::optional<NodeId> p = tree.parent(node); p && *p != root; p = tree.parent(*p)) {
      // Ancestors without a native view add no offset, but the walk continues through them.
      if (!tree.native_view(*p)) continue;
      if (const std::optional<Rect> outer = tree.frame(*p)) {
        result.x += outer->x;
        result.y += outer->y;
      }
    }
    return result;
  });
}

std::optional<Rect> main_root_frame() {
  return backend_call([](NodeOps& tree) { return tree.frame(tree.main_root()); });
}

std::expected<NodeId, StepOutcome> resolve_element(std::string_view id) {
  if (std::optional<NodeId> node = find_by_element_id(id)) return *node;
  // Retryable, as the element may appear before a later attempt.
  return std::unexpected(failure_outcome("no element " + string_literal(id), true));
}

std::expected<NodeId, StepOutcome> visible_frame_check(std::string_view id) {
  std::expected<NodeId, StepOutcome> node = resolve_element(id);
  if (!node) return node;
  const std::optional<Rect> rect = frame(*node);
  // A missing frame and a zero width or height fail alike, also retryably.
  if (rect && rect->width > 0 && rect->height > 0) return node;
  return std::unexpected(failure_outcome(string_literal(id) + " has no visible frame", true));
}

}  // namespace orv_script::tree_access
