#include "orv/core/tables/lookup_tables.hpp"

#include <map>
#include <unordered_map>
#include <utility>

#include "orv/base/borrow_cell.hpp"
#include "orv/core/layout/stack_flow.hpp"

namespace orv_core::tables {
namespace {

struct ImageState {
  std::unordered_map<std::uint64_t, PendingImageRequest> pending;
  std::vector<std::uint64_t> completed;
};

// Ordered by (kind, name), compared byte for byte; the comparison is
// transparent, so a lookup allocates nothing.
struct PieceOpKeyLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return std::pair<std::string_view, std::string_view>(a.first, a.second) <
           std::pair<std::string_view, std::string_view>(b.first, b.second);
  }
};
using PieceOpMap = std::map<std::pair<std::string, std::string>, SharedPieceOp, PieceOpKeyLess>;

orv::BorrowCell<ImageState>& image_state() {
  thread_local orv::BorrowCell<ImageState> cell;
  return cell;
}

orv::BorrowCell<std::unordered_map<std::uint64_t, SharedLayoutRecord>>& layout_table() {
  thread_local orv::BorrowCell<std::unordered_map<std::uint64_t, SharedLayoutRecord>> cell;
  return cell;
}

orv::BorrowCell<PieceOpMap>& piece_ops() {
  thread_local orv::BorrowCell<PieceOpMap> cell;
  return cell;
}

constexpr std::string_view kImageBusy = "orv: the image request table is already borrowed";
constexpr std::string_view kLayoutBusy = "orv: the layout table is already borrowed";
constexpr std::string_view kPieceOpsBusy = "orv: the piece operation registry is already borrowed";

}  // namespace

std::optional<PendingImageRequest> image_request_insert(
    std::uint64_t id, std::uint64_t serial, std::shared_ptr<ImageRequestShared> shared,
    std::move_only_function<void()> on_complete) {
  if (!shared) shared = std::make_shared<ImageRequestShared>();
  PendingImageRequest request{serial, std::move(shared), std::move(on_complete)};
  auto state = image_state().borrow_mut(kImageBusy);
  auto [it, inserted] = state->pending.try_emplace(id, std::move(request));
  if (inserted) return std::nullopt;
  return std::exchange(it->second, std::move(request));
}

std::optional<PendingImageRequest> image_request_take(std::uint64_t id) {
  auto state = image_state().borrow_mut(kImageBusy);
  auto it = state->pending.find(id);
  if (it == state->pending.end()) return std::nullopt;
  PendingImageRequest request = std::move(it->second);
  state->pending.erase(it);
  return request;
}

std::size_t image_requests_pending() { return image_state().borrow(kImageBusy)->pending.size(); }

void image_push_completed(std::uint64_t id) {
  image_state().borrow_mut(kImageBusy)->completed.push_back(id);
}

std::vector<std::uint64_t> image_take_completed() {
  return std::exchange(image_state().borrow_mut(kImageBusy)->completed, {});
}

SharedLayoutRecord layout_record_insert(NodeId node, SharedLayoutRecord record) {
  auto table = layout_table().borrow_mut(kLayoutBusy);
  return std::exchange((*table)[node.to_word()], std::move(record));
}

SharedLayoutRecord layout_record(NodeId node) {
  auto table = layout_table().borrow(kLayoutBusy);
  auto it = table->find(node.to_word());
  return it == table->end() ? nullptr : it->second;
}

SharedLayoutRecord layout_record_remove(NodeId node) {
  auto table = layout_table().borrow_mut(kLayoutBusy);
  auto it = table->find(node.to_word());
  if (it == table->end()) return nullptr;
  SharedLayoutRecord record = std::move(it->second);
  table->erase(it);
  return record;
}

void piece_op_register(std::string_view kind, std::string_view name, PieceOp op) {
  auto shared = std::make_shared<const PieceOp>(std::move(op));
  SharedPieceOp replaced;
  {
    auto ops = piece_ops().borrow_mut(kPieceOpsBusy);
    replaced = std::exchange((*ops)[{std::string(kind), std::string(name)}], std::move(shared));
  }
}

SharedPieceOp piece_op_lookup(std::string_view kind, std::string_view name) {
  auto ops = piece_ops().borrow(kPieceOpsBusy);
  auto it = ops->find(std::pair{kind, name});
  return it == ops->end() ? nullptr : it->second;
}

bool run_piece_op(std::string_view kind, std::string_view name, NodeId node, tree::AnyValue args) {
  SharedPieceOp op = piece_op_lookup(kind, name);
  if (!op) return false;
  (*op)(node, std::move(args));
  return true;
}

std::vector<std::uint64_t> list_row_keys(std::span<const std::int64_t> indexes,
                                         std::span<const std::optional<std::uint64_t>> row_table) {
  std::vector<std::uint64_t> keys;
  keys.reserve(indexes.size());
  for (std::int64_t index : indexes) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= row_table.size()) continue;
    if (const auto& slot = row_table[static_cast<std::size_t>(index)]) keys.push_back(*slot);
  }
  return keys;
}

std::vector<std::uint64_t> list_item_keys(std::span<const FlatListItem> items,
                                          std::span<const std::uint64_t> header_keys,
                                          const std::function<std::uint64_t(std::uint64_t)>& row_key) {
  std::vector<std::uint64_t> keys;
  keys.reserve(items.size());
  std::size_t next_header = 0;
  for (const FlatListItem& item : items) {
    if (std::holds_alternative<SectionHeaderItem>(item)) {
      keys.push_back(next_header < header_keys.size() ? header_keys[next_header] : 0);
      ++next_header;
    } else if (const auto* row = std::get_if<DataRowItem>(&item)) {
      keys.push_back(row_key(row->row));
    } else {
      keys.push_back(kExtraItemKeyBase + std::get<ExtraItem>(item).kind);
    }
  }
  return keys;
}

std::vector<double> flow_grow_weights(std::span<const NodeId> children, const layout::LayoutCx& cx) {
  std::vector<double> weights;
  weights.reserve(children.size());
  for (NodeId child : children) {
    const layout::LayoutTraits traits = cx.child_traits(child);
    weights.push_back(traits.expand_width && !traits.spacer ? layout::effective_weight(traits) : 0);
  }
  return weights;
}

}  // namespace orv_core::tables
