// A list node under random use, kept in step with a plain model of its
// entries: rows with small keys that repeat now and then, in sections or
// not, with any of the five decorations, edited and handed to
// list_apply_rows, changed by row operations, reloaded and configured
// anew; selection and scrolling asked in rows, and the native list's
// selection and activation reported back in display indices. After every
// step the native list (which applies what it is sent) holds exactly the
// entries the model lays out, and every request and report is translated
// between rows and display entries as the model says.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orv/core/list/apply_rows.hpp"
#include "orv/core/list/display_layout.hpp"
#include "orv/core/list/visible_rows.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/fake_native_list.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_core::list {
namespace {

using tree::NodeId;
using Keys = std::vector<std::uint64_t>;

// One entry the native list shows, as the model lays them out.
struct ModelEntry {
  enum Kind { decoration, header, shown_row } kind;
  std::uint64_t key;
  std::uint64_t row = 0;  // rows only
};

struct ModelShape {
  bool top = false, header = false, empty = false, footer = false, bottom = false, sections = false;
  bool layout() const { return top || header || empty || footer || bottom || sections; }
};

std::vector<ModelEntry> lay_out(const ModelShape& shape, const Keys& rows, const Keys& section_keys) {
  std::vector<ModelEntry> entries;
  auto decoration = [&](Decoration d) {
    entries.push_back({ModelEntry::decoration, kDecorationKeyBase + std::uint64_t(d)});
  };
  if (shape.top) decoration(Decoration::TopSpacer);
  if (shape.header) decoration(Decoration::HeaderView);
  if (shape.empty && rows.empty()) decoration(Decoration::EmptyView);
  std::map<std::uint64_t, std::uint64_t> seen;  // section key -> sections so far
  for (std::uint64_t r = 0; r < rows.size(); ++r) {
    // A section begins where the key changes; a key coming back later
    // begins a section of its own.
    if (shape.sections && (r == 0 || section_keys[r] != section_keys[r - 1]))
      entries.push_back({ModelEntry::header, section_id(section_keys[r], seen[section_keys[r]]++)});
    entries.push_back({ModelEntry::shown_row, rows[r], r});
  }
  if (shape.footer) decoration(Decoration::FooterView);
  if (shape.bottom) decoration(Decoration::BottomSpacer);
  return entries;
}

class ListNodeModel {
 public:
  explicit ListNodeModel(std::uint64_t seed) : random_(seed) {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    fake_ = backend.get();
    const auto root_view = fake_->make_root_view();
    tree_ = std::make_unique<tree::Tree>(std::move(backend), root_view, 800, 600);
    list_ = tree_->create_node("orv.list", {}, layout::native_leaf_layout(), {}, true, false, orv_reactive::Scope::root());
    tree_->append_child(tree_->main_root(), list_);
    for (std::size_t n = pick(6); n-- > 0;) add_row(pick(rows_.size() + 1));
    configure();
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string what = step();
      const std::string where = fmt::format("{} at step {}", what, i);
      ASSERT_EQ(native_->keys(), expected_keys()) << where;
      ASSERT_EQ(fake_->calls_of("scroll_list"), scrolls_) << where;
    }
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  // Moves the model's row at `from`, with its section, to `to`.
  void move_row(std::size_t from, std::size_t to) {
    const std::uint64_t key = rows_[from], section = section_keys_[from];
    rows_.erase(rows_.begin() + std::ptrdiff_t(from));
    section_keys_.erase(section_keys_.begin() + std::ptrdiff_t(from));
    rows_.insert(rows_.begin() + std::ptrdiff_t(to), key);
    section_keys_.insert(section_keys_.begin() + std::ptrdiff_t(to), section);
  }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  std::vector<ModelEntry> entries() const { return lay_out(shape_, rows_, section_keys_); }
  Keys expected_keys() const {
    Keys keys;
    for (const ModelEntry& e : entries()) keys.push_back(e.key);
    return keys;
  }
  std::optional<std::uint64_t> display_of(std::uint64_t row) const {
    const auto all = entries();
    for (std::uint64_t i = 0; i < all.size(); ++i)
      if (all[i].kind == ModelEntry::shown_row && all[i].row == row) return i;
    return std::nullopt;
  }
  std::optional<std::uint64_t> row_at(std::uint64_t display_index) const {
    const auto all = entries();
    if (display_index >= all.size() || all[display_index].kind != ModelEntry::shown_row) return std::nullopt;
    return all[display_index].row;
  }

  // Keys 1 to 12, so that a key already shown comes again now and then.
  void add_row(std::size_t at) {
    rows_.insert(rows_.begin() + std::ptrdiff_t(at), 1 + pick(12));
    section_keys_.insert(section_keys_.begin() + std::ptrdiff_t(at), pick(3));
  }
  std::uint64_t fresh_key() { return 100 + next_key_++; }

  void configure() {
    shape_ = {chance(3), chance(3), chance(3), chance(3), chance(3), chance(3)};
    ListConfig c;
    c.row_count = [this] { return rows_.size(); };
    c.row_key = [this](std::uint64_t row) { return rows_[row]; };
    if (shape_.top) c.insets.top = 8;
    if (shape_.bottom) c.insets.bottom = 8;
    auto nothing = [](NodeId) { return BuiltContent{}; };
    if (shape_.header) c.header_view = nothing;
    if (shape_.empty) c.empty_view = nothing;
    if (shape_.footer) c.footer_view = nothing;
    if (shape_.sections) c.sections = SectionPair{[this](std::uint64_t row) { return section_keys_[row]; }, nullptr};
    tree_->list_configure(list_, std::move(c));
    native_.emplace(fake_->list_drivers.at(*tree_->native_view(list_)));
    fake_->list_updates.clear();
    // A list configured anew starts as if it had been empty.
    was_empty_ = true;
  }

  RowKeys row_keys() const { return {rows_, shape_.sections ? std::optional(section_keys_) : std::nullopt}; }

  // Hands what the tree sent to the native list; answers the updates other
  // than row changes, reloads and heights, described.
  std::vector<std::string> deliver() {
    std::vector<std::string> others;
    for (auto& [view, update] : fake_->list_updates) {
      native_->apply(update);
      if (const auto* to = std::get_if<ListScrollTo>(&update)) others.push_back(fmt::format("to {}", to->display_index));
      if (std::holds_alternative<ListScrollToEnd>(update)) others.push_back("to end");
      if (const auto* s = std::get_if<ListSelection>(&update)) others.push_back(fmt::format("select {}", s->display_indices));
    }
    fake_->list_updates.clear();
    return others;
  }

  // The empty view is scrolled to when the rows run out, once.
  void after_change(std::vector<std::string>& expected) {
    if (!shape_.empty) return;
    const bool empty = rows_.empty();
    if (empty && !was_empty_) {
      const std::uint64_t at = empty_view_index();
      scrolls_.push_back(fmt::format("scroll_list({}, true, {}, false, 0)", *tree_->native_view(list_), at));
      if (!fake_->handles_list_scroll) expected.push_back(fmt::format("to {}", at));
    }
    was_empty_ = empty;
  }
  std::uint64_t empty_view_index() const {
    const auto all = entries();
    for (std::uint64_t i = 0; i < all.size(); ++i)
      if (all[i].kind == ModelEntry::decoration && all[i].key == kDecorationKeyBase + std::uint64_t(Decoration::EmptyView))
        return i;
    return all.size();
  }

  void edit_rows() {
    switch (pick(7)) {
      case 0: add_row(pick(rows_.size() + 1)); break;
      case 1: {
        const std::size_t at = pick(rows_.size() + 1);
        rows_.insert(rows_.begin() + std::ptrdiff_t(at), fresh_key());
        section_keys_.insert(section_keys_.begin() + std::ptrdiff_t(at), pick(3));
        break;
      }
      case 2:
        if (!rows_.empty()) {
          const std::size_t at = pick(rows_.size());
          rows_.erase(rows_.begin() + std::ptrdiff_t(at));
          section_keys_.erase(section_keys_.begin() + std::ptrdiff_t(at));
        }
        break;
      case 3:
        if (rows_.size() > 1) {
          const std::size_t from = pick(rows_.size()), to = pick(rows_.size());
          move_row(from, to);
        }
        break;
      case 4:
        if (!section_keys_.empty()) section_keys_[pick(section_keys_.size())] = pick(3);
        break;
      case 5:
        std::ranges::shuffle(rows_, random_);
        break;
      default:
        if (chance(2)) {
          rows_.clear();
          section_keys_.clear();
        } else {
          for (std::size_t n = pick(4); n-- > 0;) add_row(pick(rows_.size() + 1));
        }
        break;
    }
  }

  static bool repeats(const Keys& keys) { return std::set(keys.begin(), keys.end()).size() != keys.size(); }

  std::string step() {
    switch (pick(12)) {
      case 0:
      case 1:
      case 2:
      case 3: {
        const RowKeys before = row_keys();
        const Keys before_keys = expected_keys();
        edit_rows();
        const Keys after_keys = expected_keys();
        const RowsApplied applied = list_apply_rows(*tree_, list_, before, row_keys());
        const RowsApplied expected = before_keys == after_keys ? RowsApplied::Unchanged
                                     : before_keys.empty() || after_keys.empty() || repeats(before_keys) ||
                                             repeats(after_keys)
                                         ? RowsApplied::Reloaded
                                         : RowsApplied::Changed;
        EXPECT_EQ(int(applied), int(expected)) << fmt::format("{} -> {}", before_keys, after_keys);
        std::vector<std::string> want;
        if (expected != RowsApplied::Unchanged) after_change(want);
        EXPECT_EQ(deliver(), want);
        return fmt::format("rows {} in sections {}", rows_, section_keys_);
      }
      case 4: {
        // Row operations in row positions, as a caller that tracks its
        // own rows sends them.
        std::vector<RowOp> ops;
        for (std::size_t n = 1 + pick(3); n-- > 0;) {
          if (rows_.empty() || chance(3)) {
            const std::size_t at = pick(rows_.size() + 1);
            rows_.insert(rows_.begin() + std::ptrdiff_t(at), fresh_key());
            section_keys_.insert(section_keys_.begin() + std::ptrdiff_t(at), 0);
            ops.push_back(RowOp::insert(at));
          } else if (chance(2)) {
            const std::size_t at = pick(rows_.size());
            rows_.erase(rows_.begin() + std::ptrdiff_t(at));
            section_keys_.erase(section_keys_.begin() + std::ptrdiff_t(at));
            ops.push_back(RowOp::remove(at));
          } else {
            const std::size_t from = pick(rows_.size()), to = pick(rows_.size());
            move_row(from, to);
            ops.push_back(RowOp::move(from, to));
          }
        }
        tree_->list_apply_row_ops(list_, ops);
        std::vector<std::string> want;
        after_change(want);
        EXPECT_EQ(deliver(), want);
        return fmt::format("row ops to {}", rows_);
      }
      case 5: {
        tree_->list_reload(list_);
        std::vector<std::string> want;
        after_change(want);
        EXPECT_EQ(deliver(), want);
        return "reload";
      }
      case 6: {
        Keys rows;
        for (std::size_t n = pick(4); n-- > 0;) rows.push_back(pick(rows_.size() + 2));
        Keys displayed = rows;
        if (shape_.layout()) {
          displayed.clear();
          for (std::uint64_t row : rows)
            if (const auto at = display_of(row)) displayed.push_back(*at);
        }
        tree_->list_set_selection(list_, rows);
        EXPECT_EQ(deliver(), std::vector{fmt::format("select {}", displayed)}) << fmt::format("rows {}", rows);
        return fmt::format("select rows {}", rows);
      }
      case 7: {
        fake_->handles_list_scroll = chance(2);
        const bool has_row = !chance(4);
        const std::uint64_t row = pick(rows_.size() + 3);
        const std::uint8_t alignment = std::uint8_t(pick(3));
        tree_->list_scroll_to_row(list_, has_row, row, alignment, 0);
        std::vector<std::string> want;
        if (!rows_.empty()) {
          const std::uint64_t clamped = std::min<std::uint64_t>(row, rows_.size() - 1);
          const std::uint64_t index = has_row ? display_of(clamped).value() : 0;
          scrolls_.push_back(fmt::format("scroll_list({}, {}, {}, false, {})", *tree_->native_view(list_), has_row,
                                         index, alignment));
          if (!fake_->handles_list_scroll) want.push_back(has_row ? fmt::format("to {}", index) : "to end");
        }
        EXPECT_EQ(deliver(), want);
        return fmt::format("scroll to row {} ({})", row, has_row);
      }
      case 8: {
        // The native list reports a selection and an activation in display
        // indices; the handlers see rows, and nothing for other entries.
        Keys indices;
        for (std::size_t n = pick(4); n-- > 0;) indices.push_back(pick(entries().size() + 2));
        const auto selected = list_event_to_rows(list_, tree::NativeEvent{10, tree::AnyValue::of(indices)});
        Keys rows = indices;
        if (shape_.layout()) {
          rows.clear();
          for (std::uint64_t index : indices)
            if (const auto row = row_at(index)) rows.push_back(*row);
        }
        EXPECT_TRUE(selected && selected->payload_as<Keys>() && *selected->payload_as<Keys>() == rows)
            << fmt::format("selection of entries {}", indices);
        const std::uint64_t activated = pick(entries().size() + 2);
        const auto got = list_event_to_rows(list_, tree::NativeEvent{7, tree::AnyValue::of(activated)});
        const std::optional<std::uint64_t> want = shape_.layout() ? row_at(activated) : std::optional(activated);
        EXPECT_EQ(got.has_value(), want.has_value()) << "activation of entry " << activated;
        if (got && want) {
          EXPECT_EQ(*got->payload_as<std::uint64_t>(), *want) << "activation of entry " << activated;
        }
        return fmt::format("native selection {}", indices);
      }
      case 9:
        configure();
        return fmt::format("configured anew, layout {}", shape_.layout());
      default: {
        // The rows change under the list before it is told: what it reads
        // meanwhile must not break, and the next apply catches up.
        // A layout that saw another row count is stale whatever else it
        // knows; with the same count it may be kept until the list is told.
        const RowKeys before = row_keys();
        edit_rows();
        const std::uint64_t last = rows_.size() - 1;
        tree_->list_set_selection(list_, {last});
        const std::vector<std::string> selected = deliver();
        if (rows_.size() != before.rows.size() && shape_.layout()) {
          const Keys want = rows_.empty() ? Keys{} : Keys{*display_of(last)};
          EXPECT_EQ(selected, std::vector{fmt::format("select {}", want)}) << "the last row, read before the list is told";
        }
        const RowsApplied applied = list_apply_rows(*tree_, list_, before, row_keys());
        std::vector<std::string> want;
        if (applied != RowsApplied::Unchanged) after_change(want);
        EXPECT_EQ(deliver(), want);
        return fmt::format("rows {} told late", rows_);
      }
    }
  }

  std::mt19937_64 random_;
  orv::testing::FakeBackend* fake_ = nullptr;
  std::unique_ptr<tree::Tree> tree_;
  NodeId list_;
  std::optional<orv::testing::FakeNativeList> native_;
  ModelShape shape_;
  Keys rows_, section_keys_;
  std::uint64_t next_key_ = 0;
  bool was_empty_ = true;
  std::vector<std::string> scrolls_;
};

TEST(ListNodeModel, RandomRowsSelectionAndScrollingKeepTheNativeListInStep) {
  orv::testing::for_each_model_seed(1, 300, [](std::uint64_t seed) { ListNodeModel(seed).run(80); });
}

}  // namespace
}  // namespace orv_core::list
