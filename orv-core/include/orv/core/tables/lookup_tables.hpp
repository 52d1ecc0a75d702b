#pragma once
// Small per-thread tables of the core, each reached through one call that
// holds the table's borrow for its duration, so a table is never seen half
// updated. A conflicting borrow (a call from inside another call on the same
// table) is a programming error and faults. Also here: two pure computations
// that the list update and the line layout share.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/core/layout/layout_cx.hpp"
#include "orv/core/layout/node_layout.hpp"
#include "orv/core/tree/any_value.hpp"
#include "orv/core/tree/node_id.hpp"

namespace orv_core::tables {

using tree::NodeId;

// ---- image requests ----

// What the requester and the loader share: the loader fills `result` and
// sets `finished`; the requester reads them.
struct ImageRequestShared {
  std::optional<tree::AnyValue> result;
  bool finished = false;
};

struct PendingImageRequest {
  std::uint64_t serial = 0;
  std::shared_ptr<ImageRequestShared> shared;
  std::move_only_function<void()> on_complete;  // may be empty
};

// Stores the request under `id` (with a fresh shared state when none is
// given) and hands back the one the id held before, for the caller to
// release outside the table's borrow.
std::optional<PendingImageRequest> image_request_insert(
    std::uint64_t id, std::uint64_t serial, std::shared_ptr<ImageRequestShared> shared = nullptr,
    std::move_only_function<void()> on_complete = {});
// Removes and returns the pending request, if any.
std::optional<PendingImageRequest> image_request_take(std::uint64_t id);
std::size_t image_requests_pending();
void image_push_completed(std::uint64_t id);
// The finished ids in the order they finished; the list is left empty.
std::vector<std::uint64_t> image_take_completed();

// ---- per-node layout records ----

struct NodeLayoutRecord {
  layout::SharedLayout layout;
  layout::LayoutTraits traits;
};
using SharedLayoutRecord = std::shared_ptr<const NodeLayoutRecord>;

// Returns the record the node held before, for the caller to release.
SharedLayoutRecord layout_record_insert(NodeId node, SharedLayoutRecord record);
SharedLayoutRecord layout_record(NodeId node);
SharedLayoutRecord layout_record_remove(NodeId node);

// ---- piece operations callable by name ----

// Runs on the node with the automation's arguments.
using PieceOp = std::function<void(NodeId node, tree::AnyValue args)>;
using SharedPieceOp = std::shared_ptr<const PieceOp>;

// Replaces any operation registered under the same (kind, name).
void piece_op_register(std::string_view kind, std::string_view name, PieceOp op);
// Both strings compare byte for byte.
SharedPieceOp piece_op_lookup(std::string_view kind, std::string_view name);
// Looks up the operation for `kind` and calls it outside the registry's
// borrow (an operation may register others). False when nothing ran; the
// arguments are then simply dropped.
bool run_piece_op(std::string_view kind, std::string_view name, NodeId node, tree::AnyValue args);

// ---- list keys ----

// The keys of the rows at `indexes`, in the given order. Negative indexes,
// indexes past the table and unoccupied slots are skipped: a native
// selection may name rows the list has already dropped. The caller brings
// the table up to date first.
std::vector<std::uint64_t> list_row_keys(std::span<const std::int64_t> indexes,
                                         std::span<const std::optional<std::uint64_t>> row_table);

// A list's content as the list update sees it, in display order.
struct SectionHeaderItem {
  std::uint64_t first_row = 0;  // the row at which its section begins
};
struct DataRowItem {
  std::uint64_t row = 0;
};
struct ExtraItem {
  std::uint8_t kind = 0;  // 0 to 4
};
using FlatListItem = std::variant<SectionHeaderItem, DataRowItem, ExtraItem>;

// Fixed keys for the extra items, far from any row key a list hands out.
inline constexpr std::uint64_t kExtraItemKeyBase = 0x5da75c0ff5e70001;

// One key per item: headers take the precomputed header keys in order (0
// once they run out), rows the key function's answer, extra item k the base
// plus k.
std::vector<std::uint64_t> list_item_keys(std::span<const FlatListItem> items,
                                          std::span<const std::uint64_t> header_keys,
                                          const std::function<std::uint64_t(std::uint64_t)>& row_key);

// ---- line layout ----

// One grow weight per child of a layout line, in order: 0 unless the child
// grows horizontally and is not a spacer; then its weight, or 1 for a weight
// that is not greater than 0 (including one that is not a number).
std::vector<double> flow_grow_weights(std::span<const NodeId> children, const layout::LayoutCx& cx);

}  // namespace orv_core::tables
