// A keyed list under random use, kept in step with a plain model of its
// items and its selection: the application inserts, removes, moves,
// relabels, shuffles and replaces items (also under a key already there)
// and writes the selection; the user
// deletes and moves rows on the native list (the application mirroring the
// change or keeping its items), selects rows (also ones that do not exist)
// and scrolls cells in and out. After every step the native list holds the
// items' keys in order, every realised cell whose row is still there shows
// that row's item, the binding holds the model's selection and the native
// list selects exactly the selected row when it is among the items.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "list_fixture.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::structure {
namespace {

namespace list = orv_core::list;
using orv_reactive::Signal;
using testing::ListFixture;
using orv_pieces::testing::PieceHarness;

struct Item {
  std::string key;
  std::string text;
  friend bool operator==(const Item&, const Item&) = default;
};
using Items = std::vector<Item>;
using ItemList = List<Item, std::string>;

std::string describe(const Items& items) {
  std::string out;
  for (const auto& item : items) out += fmt::format("{}{}={}", out.empty() ? "" : " ", item.key, item.text);
  return "[" + out + "]";
}

class ListModel {
 public:
  explicit ListModel(std::uint64_t seed) : random_(seed) {
    for (int i = 0; i < 4; ++i) items_.push_back(fresh_item());
    signal_ = Signal<Items>::create(items_);
    selected_ = Signal<std::optional<std::uint64_t>>::create(std::nullopt);

    ItemList row_list([items = signal_] { return items.get(); }, [](const Item& item) { return item.key; },
                      [](const ListRowState<Item, std::string>& row) -> AnyPiece {
                        return leaves::LabelPiece(
                            sources::TextSource::computed([item = row.item] { return item.get().text; }));
                      });
    row_list.selection = ItemList::SelectionBinding{
        [selected = selected_] { return selected.get(); },
        [selected = selected_](std::optional<std::uint64_t> value) { selected.set(value); },
        [](const std::string& key) { return key_hash_str(key); }};
    row_list.remove = ItemList::Delete{};
    row_list.remove->on_delete = [this](std::uint64_t row) {
      Items next = signal_.get_untracked();
      if (mirror_ && row < next.size()) next.erase(next.begin() + static_cast<std::ptrdiff_t>(row));
      signal_.set(std::move(next));
    };
    row_list.reorder = ItemList::Reorder{};
    row_list.reorder->on_move = [this](std::uint64_t from, std::uint64_t to) {
      Items next = signal_.get_untracked();
      if (mirror_ && from < next.size() && to < next.size()) testing::move_item(next, from, to);
      signal_.set(std::move(next));
    };
    f_.build(std::move(row_list));
    f_.h.backend->run_posted();
    settle();
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(
        steps,
        [&] {
          step();
          history_ += fmt::format("{}; ", log_);
          f_.h.backend->run_posted();
          settle();
        },
        [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  Item fresh_item() { return {fmt::format("k{}", next_key_++), fmt::format("t{}", next_text_++)}; }
  static bool repeats(const Items& items) {
    std::set<std::string> seen;
    for (const auto& item : items)
      if (!seen.insert(item.key).second) return true;
    return false;
  }
  static bool repeats(const std::vector<std::uint64_t>& keys) {
    return std::set<std::uint64_t>(keys.begin(), keys.end()).size() != keys.size();
  }
  std::optional<std::uint64_t> row_of(std::uint64_t key) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (key_hash_str(items_[i].key) == key) return i;
    return std::nullopt;
  }

  void write_items(Items next) {
    items_ = next;
    PieceHarness::write(signal_, std::move(next));
  }

  void change_items() {
    Items next = items_;
    switch (pick(8)) {
      case 0:
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size() + 1)), fresh_item());
        log_ = "insert";
        break;
      case 1:
        if (!next.empty()) next.erase(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size())));
        log_ = "remove";
        break;
      case 2:
        if (!next.empty()) testing::move_item(next, pick(next.size()), pick(next.size()));
        log_ = "move";
        break;
      case 3:
        for (auto& item : next)
          if (pick(2) == 0) item.text = fmt::format("t{}", next_text_++);
        log_ = "relabel";
        break;
      case 4:
        std::shuffle(next.begin(), next.end(), random_);
        log_ = "shuffle";
        break;
      case 5:
        next.clear();
        log_ = "clear";
        break;
      case 6:
        // A second row under a key already there.
        if (!next.empty())
          next.insert(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size() + 1)),
                      Item{next[pick(next.size())].key, fmt::format("t{}", next_text_++)});
        log_ = "repeat a key";
        break;
      default: {
        // Some of the old rows, in another order, with new ones among them.
        Items mixed;
        for (const auto& item : next)
          if (pick(2) == 0) mixed.push_back(item);
        for (std::size_t n = pick(4); n > 0; --n)
          mixed.insert(mixed.begin() + static_cast<std::ptrdiff_t>(pick(mixed.size() + 1)), fresh_item());
        std::shuffle(mixed.begin(), mixed.end(), random_);
        next = std::move(mixed);
        log_ = "replace";
      }
    }
    write_items(std::move(next));
  }

  void step() {
    switch (pick(9)) {
      case 0:
      case 1:
        change_items();
        return;
      case 2: {
        if (items_.empty()) return;
        const std::uint64_t row = pick(items_.size());
        mirror_ = pick(4) != 0;
        log_ = fmt::format("delete row {}{}", row, mirror_ ? "" : " (kept)");
        const Items items_before = items_;
        if (mirror_) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(row));
        // The native list takes the row away itself, then reports it.
        f_.native->driver().remove(row);
        f_.native->apply(std::vector<list::RowOp>{list::RowOp::remove(row)});
        // The row's cell is gone with it, also when its key is at another row.
        const std::uint64_t deleted = key_hash_str(items_before[row].key);
        std::erase_if(cells_.keys, [deleted](const auto& cell) { return cell.second == deleted; });
        cells_.forget_gone(f_.native->keys());
        native_selection_.erase(deleted);
        if (repeats(items_before)) native_known_ = false;
        return;
      }
      case 3: {
        if (items_.size() < 2) return;
        const std::uint64_t from = pick(items_.size()), to = pick(items_.size());
        mirror_ = pick(4) != 0;
        log_ = fmt::format("move row {} to {}{}", from, to, mirror_ ? "" : " (kept)");
        if (repeats(items_)) native_known_ = false;
        if (mirror_) testing::move_item(items_, from, to);
        f_.native->driver().move(from, to);
        f_.native->apply(std::vector<list::RowOp>{list::RowOp::move(from, to)});
        return;
      }
      case 4: {
        const auto count = static_cast<std::int64_t>(items_.size());
        const std::int64_t row = static_cast<std::int64_t>(pick(items_.size() + 2)) - 1;
        log_ = fmt::format("select row {}", row);
        if (row >= 0 && row < count) {
          selection_ = key_hash_str(items_[std::size_t(row)].key);
          native_selection_ = {*selection_};
        } else {
          selection_.reset();
          native_selection_.clear();
        }
        native_known_ = true;
        PieceHarness::send(f_.node, event_kind::selected, orv_core::tree::AnyValue::of(row));
        return;
      }
      case 5: {
        const std::size_t which = pick(items_.size() + 2);
        if (which < items_.size()) selection_ = key_hash_str(items_[which].key);
        else if (which == items_.size()) selection_ = key_hash_str("gone");
        else selection_.reset();
        log_ = "write the selection";
        PieceHarness::write(selected_, selection_);
        return;
      }
      case 6: {
        log_ = "scroll";
        cells_.unbind_all(*f_.native);
        realise();
        return;
      }
      default:
        if (!items_.empty()) {
          log_ = "realise";
          realise();
        }
        return;
    }
  }

  void realise() {
    const std::size_t count = f_.native->keys().size();
    if (count == 0) return;
    const std::uint64_t first = pick(count);
    cells_.realise(*f_.native, first, first + pick(count - first));
  }

  // Hands the native list what the list sent it, as a native list takes it:
  // a reload drops its selection and binds its realised cells again.
  void settle() {
    testing::settle_native_list(f_, cells_, native_selection_,
                                [&](const list::ListUpdate& update, const std::vector<std::uint64_t>& keys,
                                    const std::set<std::uint64_t>& selected) {
                                  if (std::holds_alternative<list::ListRowChanges>(update)) {
                                    // Which of the rows of a repeated key the native list keeps
                                    // selected is its own affair until it is told again.
                                    if (!selected.empty() && repeats(keys)) native_known_ = false;
                                  } else if (std::holds_alternative<list::ListReload>(update) ||
                                             std::holds_alternative<list::ListSelection>(update)) {
                                    native_known_ = true;
                                  }
                                });
  }

  void check() {
    SCOPED_TRACE(fmt::format("after {}: items {}", history_, describe(items_)));
    std::vector<std::uint64_t> keys;
    for (const auto& item : items_) keys.push_back(key_hash_str(item.key));
    EXPECT_EQ(signal_.get_untracked(), items_);
    EXPECT_EQ(f_.native->keys(), keys) << "the native list's rows";
    cells_.forget_gone(keys);
    for (const auto& [handle, key] : cells_.keys) {
      const auto row = row_of(key);
      if (!row) continue;
      EXPECT_EQ(f_.cell_text(handle), items_[*row].text) << "the cell of row " << *row;
    }
    EXPECT_EQ(selected_.get_untracked(), selection_);
    std::set<std::uint64_t> wanted;
    if (selection_ && row_of(*selection_)) wanted.insert(*selection_);
    if (native_known_) {
      EXPECT_EQ(native_selection_, wanted) << "the native selection";
    }
  }

  std::mt19937_64 random_;
  ListFixture f_;
  orv_pieces::testing::PostingToBackend posting_{*f_.h.backend};
  Items items_;
  Signal<Items> signal_ = Signal<Items>::create({});
  Signal<std::optional<std::uint64_t>> selected_ = Signal<std::optional<std::uint64_t>>::create(std::nullopt);
  std::optional<std::uint64_t> selection_;
  std::set<std::uint64_t> native_selection_;
  testing::RealisedCells cells_;
  bool native_known_ = true;  // what the native list selects follows from what it was told
  bool mirror_ = true;
  int next_key_ = 0;
  int next_text_ = 0;
  std::string log_;
  std::string history_;
};

TEST(ListModel, RowsCellsAndSelectionFollowThePlainModel) {
  orv_pieces::testing::for_each_model_seed(200, [](std::uint64_t seed) { ListModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::structure
