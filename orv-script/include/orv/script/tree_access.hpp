#pragma once
// What step cases read from and do to the thread's tree. Each accessor is
// one tree operation under the shell's discipline: borrow the tree, call,
// give it back, deliver what the backend queued meanwhile, run the deferred
// calls. No accessor holds the tree while application code runs.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/core/backend/backend.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/node_id.hpp"
#include "orv/script/outcome.hpp"

namespace orv_script::tree_access {

using orv_core::tree::NodeId;
using Rect = orv_core::layout::Rect;

std::optional<NodeId> find_by_element_id(std::string_view id);
std::optional<Rect> frame(NodeId node);
std::optional<NodeId> parent(NodeId node);
bool is_idle();
std::vector<std::string> element_id_prefixes();
// The backend going back by itself; this tree never does.
bool native_back();

// Render readiness of a window (none: the main window).
struct NotTracked {};
struct NotYetRendered {};
struct Rendered {};
using Readiness = std::variant<NotTracked, NotYetRendered, Rendered>;
std::expected<Readiness, std::string> window_check(std::optional<NodeId> window,
                                                   std::uint32_t sequence);
orv_core::PngResult snapshot_png();
orv_core::PngResult snapshot_region(NodeId window);

// The node's frame in its window: its own origin plus the origins of the
// ancestors below the main root that have a native view.
std::optional<Rect> window_frame(NodeId node);
std::optional<Rect> main_root_frame();

// The node carrying `id` when it is laid out with a positive size, else the
// retryable "no element {}" or "{} has no visible frame".
std::expected<NodeId, StepOutcome> visible_frame_check(std::string_view id);
// The node carrying `id`, else the retryable "no element {}".
std::expected<NodeId, StepOutcome> resolve_element(std::string_view id);

}  // namespace orv_script::tree_access
