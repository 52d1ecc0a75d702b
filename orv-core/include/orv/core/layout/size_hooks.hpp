#pragma once
// The per-thread table of size hooks: a node whose native properties depend
// on its laid-out size (a painted background, say) re-derives them whenever
// the layout pass changes its frame.

#include <functional>
#include <memory>
#include <optional>

#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core::layout {

using tree::NodeId;

// Answers the props update for the new (width, height), or none.
using SizeHook = std::shared_ptr<const std::function<std::optional<tree::AnyValue>(double, double)>>;

// Stores the hook, replacing (and releasing) the node's previous one.
void layout_attach_node_state(NodeId node, SizeHook hook);
// Removes and releases the node's hook; nothing happens without one.
void layout_detach_node_state(NodeId node);
// A new reference to the node's hook. The table is released before the
// caller runs it, so a hook may attach or detach hooks itself.
std::optional<SizeHook> size_hook_of(NodeId node);
// Drops the hooks of nodes `alive` rejects, so the closures of removed nodes
// do not live as long as the thread.
void forget_size_hooks_unless(const std::function<bool(NodeId)>& alive);
std::size_t size_hook_count();

}  // namespace orv_core::layout
