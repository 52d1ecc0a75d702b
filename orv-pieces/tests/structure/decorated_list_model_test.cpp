// A keyed list with sections, a header, a footer and an empty state under
// random changes of its items and its selection, kept in step with a plain
// model: after every step the native list holds the display keys the model
// lays out (headers and decorations among the rows), every realised row
// cell shows its row's item, and the native list selects exactly the
// display entry of the selected row.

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
#include "orv/core/list/display_layout.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::structure {
namespace {

namespace list = orv_core::list;
using orv_reactive::Signal;
using testing::ListFixture;
using orv_pieces::testing::PieceHarness;

struct DecoratedItem {
  std::string key;
  std::string text;
  std::uint64_t section = 0;
  friend bool operator==(const DecoratedItem&, const DecoratedItem&) = default;
};
using DecoratedItems = std::vector<DecoratedItem>;
using DecoratedItemList = List<DecoratedItem, std::string>;

class DecoratedListModel {
 public:
  explicit DecoratedListModel(std::uint64_t seed) : random_(seed) {
    for (int i = 0; i < 5; ++i) items_.push_back(fresh_item());
    sort_sections(items_);
    signal_ = Signal<DecoratedItems>::create(items_);
    DecoratedItemList row_list([items = signal_] { return items.get(); }, [](const DecoratedItem& item) { return item.key; },
                      [](const ListRowState<DecoratedItem, std::string>& row) -> AnyPiece {
                        return leaves::LabelPiece(
                            sources::TextSource::computed([item = row.item] { return item.get().text; }));
                      });
    row_list.sections = DecoratedItemList::Sections{
        [](const DecoratedItem& item) { return item.section; },
        [](const ListRowState<DecoratedItem, std::string>& row) -> AnyPiece {
          return leaves::LabelPiece(sources::TextSource::computed(
              [item = row.item] { return fmt::format("section {}", item.get().section); }));
        }};
    row_list.header = [] { return AnyPiece(leaves::LabelPiece("header")); };
    row_list.footer = [] { return AnyPiece(leaves::LabelPiece("footer")); };
    row_list.empty_state = [] { return AnyPiece(leaves::LabelPiece("empty")); };
    row_list.selection = DecoratedItemList::SelectionBinding{
        [selected = selected_] { return selected.get(); },
        [selected = selected_](std::optional<std::uint64_t> value) { selected.set(value); },
        [](const std::string& key) { return key_hash_str(key); }};
    row_list.reorder = DecoratedItemList::Reorder{};
    row_list.reorder->on_move = [this](std::uint64_t from, std::uint64_t to) {
      DecoratedItems next = signal_.get_untracked();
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
  DecoratedItem fresh_item() {
    return {fmt::format("k{}", next_key_++), fmt::format("t{}", next_text_++), pick(3)};
  }
  // Mostly the rows of a section stay together; now and then not.
  void sort_sections(DecoratedItems& items) {
    if (pick(5) != 0) std::ranges::stable_sort(items, {}, &DecoratedItem::section);
  }

  std::vector<std::uint64_t> row_keys() const {
    std::vector<std::uint64_t> keys;
    for (const auto& item : items_) keys.push_back(key_hash_str(item.key));
    return keys;
  }
  std::vector<std::uint64_t> display_keys() const {
    std::vector<std::uint64_t> sections;
    for (const auto& item : items_) sections.push_back(item.section);
    return list::display_keys_for(row_keys(), &sections,
                                  list::DecorationFlags{false, true, true, true, false});
  }

  void change_items() {
    DecoratedItems next = items_;
    switch (pick(7)) {
      case 0:
        for (std::size_t n = 1 + pick(3); n > 0; --n)
          next.insert(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size() + 1)), fresh_item());
        log_ = "insert";
        break;
      case 1:
        for (std::size_t n = 1 + pick(3); n > 0 && !next.empty(); --n)
          next.erase(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size())));
        log_ = "remove";
        break;
      case 2:
        if (!next.empty()) {
          const std::size_t from = pick(next.size()), to = pick(next.size());
          testing::move_item(next, from, to);
        }
        log_ = "move";
        break;
      case 3:
        for (auto& item : next)
          if (pick(3) == 0) item.section = pick(3);
        log_ = "regroup";
        break;
      case 4:
        std::ranges::reverse(next);
        log_ = "reverse";
        break;
      case 5:
        next.clear();
        log_ = "clear";
        break;
      default: {
        DecoratedItems mixed;
        for (const auto& item : next)
          if (pick(2) == 0) mixed.push_back(item);
        for (std::size_t n = pick(4); n > 0; --n)
          mixed.insert(mixed.begin() + static_cast<std::ptrdiff_t>(pick(mixed.size() + 1)), fresh_item());
        std::ranges::shuffle(mixed, random_);
        next = std::move(mixed);
        log_ = "replace";
      }
    }
    for (auto& item : next)
      if (pick(4) == 0) item.text = fmt::format("t{}", next_text_++);
    sort_sections(next);
    items_ = next;
    PieceHarness::write(signal_, std::move(next));
  }

  void step() {
    switch (pick(7)) {
      case 0:
      case 1:
        change_items();
        return;
      case 2: {
        // The native list names display entries; one that is no row (a
        // header, a decoration, past the end) selects nothing new.
        const std::vector<std::uint64_t> entries = display_keys();
        const std::int64_t index = static_cast<std::int64_t>(pick(entries.size() + 2)) - 1;
        log_ = fmt::format("select entry {} of {}", index, entries.size());
        const std::vector<std::uint64_t> keys = row_keys();
        if (index < 0)
          selection_.reset();
        else if (std::size_t(index) < entries.size() && std::ranges::find(keys, entries[std::size_t(index)]) != keys.end())
          selection_ = entries[std::size_t(index)];
        PieceHarness::send(f_.node, event_kind::selected, orv_core::tree::AnyValue::of(index));
        return;
      }
      case 3: {
        const std::size_t which = pick(items_.size() + 2);
        if (which < items_.size()) selection_ = key_hash_str(items_[which].key);
        else if (which == items_.size()) selection_ = key_hash_str("gone");
        else selection_.reset();
        log_ = "write the selection";
        PieceHarness::write(selected_, selection_);
        return;
      }
      case 5: {
        // The user drags an entry; the native list asks where it may go,
        // moves it there and reports the move.
        const std::size_t count = f_.native->keys().size();
        const std::uint64_t from = pick(count), proposed = pick(count);
        const std::int64_t target = f_.native->driver().move_target(from, proposed);
        mirror_ = pick(4) != 0;
        log_ = fmt::format("drag entry {} to {}: {}{}", from, proposed, target, mirror_ ? "" : " (kept)");
        if (target < 0) return;
        const std::vector<std::uint64_t> entries = f_.native->keys();
        const std::vector<std::uint64_t> keys = row_keys();
        const auto row_of = [&](std::uint64_t entry) {
          return static_cast<std::uint64_t>(std::ranges::find(keys, entries[entry]) - keys.begin());
        };
        const std::uint64_t to = static_cast<std::uint64_t>(target);
        if (mirror_) testing::move_item(items_, row_of(from), row_of(to));
        f_.native->driver().move(from, to);
        f_.native->apply(std::vector<list::RowOp>{list::RowOp::move(from, to)});
        return;
      }
      case 4:
        log_ = "scroll";
        cells_.unbind_all(*f_.native);
        realise();
        return;
      default:
        log_ = "realise";
        realise();
    }
  }

  void realise() {
    const std::size_t count = f_.native->keys().size();
    if (count == 0) return;
    const std::uint64_t first = pick(count);
    cells_.realise(*f_.native, first, first + pick(count - first));
  }

  void settle() { testing::settle_native_list(f_, cells_, native_selection_); }

  void check() {
    SCOPED_TRACE(fmt::format("after {}", history_));
    const std::vector<std::uint64_t> keys = row_keys();
    EXPECT_EQ(f_.native->keys(), display_keys()) << "the native list's entries";
    cells_.forget_gone(f_.native->keys());
    const std::vector<std::uint64_t>& entries = f_.native->keys();
    const auto row_of = [&](std::uint64_t key) { return std::ranges::find(keys, key) - keys.begin(); };
    for (const auto& [handle, key] : cells_.keys) {
      const auto row = static_cast<std::size_t>(row_of(key));
      if (row < keys.size()) {
        EXPECT_EQ(f_.cell_text(handle), items_[row].text) << "the cell of row " << row;
        continue;
      }
      // A section header shows the section of the row below it.
      const auto at = static_cast<std::size_t>(std::ranges::find(entries, key) - entries.begin());
      if (at + 1 >= entries.size()) continue;
      const auto first = static_cast<std::size_t>(row_of(entries[at + 1]));
      if (first < keys.size()) {
        EXPECT_EQ(f_.cell_text(handle), fmt::format("section {}", items_[first].section)) << "the header of row " << first;
      }
    }
    EXPECT_EQ(selected_.get_untracked(), selection_);
    std::set<std::uint64_t> wanted;
    if (selection_ && std::ranges::find(keys, *selection_) != keys.end()) wanted.insert(*selection_);
    EXPECT_EQ(native_selection_, wanted) << "the native selection";
  }

  std::mt19937_64 random_;
  ListFixture f_;
  orv_pieces::testing::PostingToBackend posting_{*f_.h.backend};
  DecoratedItems items_;
  Signal<DecoratedItems> signal_ = Signal<DecoratedItems>::create({});
  Signal<std::optional<std::uint64_t>> selected_ = Signal<std::optional<std::uint64_t>>::create(std::nullopt);
  std::optional<std::uint64_t> selection_;
  std::set<std::uint64_t> native_selection_;
  testing::RealisedCells cells_;
  bool mirror_ = true;
  int next_key_ = 0;
  int next_text_ = 0;
  std::string log_;
  std::string history_;
};

TEST(DecoratedListModel, EntriesCellsAndSelectionFollowThePlainModel) {
  orv_pieces::testing::for_each_model_seed(200, [](std::uint64_t seed) { DecoratedListModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::structure
