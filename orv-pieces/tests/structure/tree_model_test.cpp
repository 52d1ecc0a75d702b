// A tree piece under random use, kept in step with a plain model of its
// rows and their expansion: the application replaces its rows (parents
// that are missing, the row itself or part of a loop among them), asks for
// rows to be revealed and, when it keeps the expansion itself, opens and
// closes rows in its set; the user opens and closes rows on the native tree.
// After every step the native tree holds the model's roots and children and
// has open exactly the rows the model expands; without a native tree, the
// list the piece shows instead holds the rows the model shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/shell/list_wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/sources/binding_signal.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/testing/fake_native_tree.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::structure {
namespace {

namespace list = orv_core::list;
using orv_pieces::testing::PieceHarness;
using orv_reactive::Signal;

struct RowEntry {
  std::string key;
  std::optional<std::string> parent;
};
using RowEntries = std::vector<RowEntry>;
using EntryTree = TreePiece<RowEntry>;

constexpr std::array<const char*, 5> kRowKeys{"a", "b", "c", "d", "e"};

class TreeModel {
 public:
  explicit TreeModel(std::uint64_t seed) : random_(seed) {
    bound_ = pick(2) == 0;
    composed_ = pick(2) == 0;
    // Without a native tree the piece shows its open rows as a list.
    if (composed_) h_.backend->set_capability(orv_core::Cap::Tree, orv_core::Support::Unsupported);
    items_ = random_entries();
    signal_ = Signal<RowEntries>::create(items_);
    EntryTree tree([items = signal_] { return items.get(); }, [](const RowEntry& e) { return e.key; },
              [](const RowEntry& e) { return e.parent; },
              [](const EntryTree::RowState& row) -> AnyPiece {
                return leaves::LabelPiece(sources::TextSource::computed([key = row.key] { return key.get(); }));
              });
    tree.reveal = reveal_;
    if (bound_) tree.expanded = sources::key_set_binding_signal(binding_);
    node_ = h_.build(std::move(tree));
    if (!composed_)
      native_ = std::make_unique<orv::testing::FakeNativeTree>(h_.backend->tree_drivers.at(h_.handle(node_)));
    settle();
  }

  void run(int steps) {
    orv_pieces::testing::run_model_steps(
        steps,
        [&] {
          step();
          history_ += log_ + "; ";
          h_.backend->run_posted();
          settle();
        },
        [&] { check(); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  static std::uint64_t k(const std::string& text) { return key_hash_str(text); }

  RowEntries random_entries() {
    std::vector<std::string> keys(kRowKeys.begin(), kRowKeys.end());
    std::shuffle(keys.begin(), keys.end(), random_);
    keys.resize(pick(keys.size() + 1));
    RowEntries out;
    for (const auto& key : keys) {
      const std::size_t parent = pick(keys.size() + 3);
      if (parent < keys.size()) out.push_back({key, keys[parent]});  // the row itself, now and then
      else if (parent == keys.size()) out.push_back({key, std::string("x")});
      else out.push_back({key, std::nullopt});
    }
    return out;
  }

  // The row's parent row, when it names a row there is.
  std::optional<std::string> parent_of(const std::string& key) const {
    for (const auto& e : items_)
      if (e.key == key) {
        if (!e.parent) return std::nullopt;
        for (const auto& p : items_)
          if (p.key == *e.parent) return e.parent;
        return std::nullopt;
      }
    return std::nullopt;
  }
  bool exists(const std::string& key) const {
    return std::ranges::any_of(items_, [&](const RowEntry& e) { return e.key == key; });
  }
  // The rows above `key`, nearest first; none when the walk up loops.
  std::optional<std::vector<std::string>> ancestors(const std::string& key) const {
    std::vector<std::string> out;
    std::set<std::string> seen{key};
    for (auto up = parent_of(key); up; up = parent_of(*up)) {
      if (!seen.insert(*up).second) return std::nullopt;
      out.push_back(*up);
    }
    return out;
  }

  void step() {
    switch (pick(bound_ ? 5 : 4)) {
      case 0: {
        items_ = random_entries();
        std::string text;
        for (const auto& e : items_) text += fmt::format(" {}<{}", e.key, e.parent.value_or("-"));
        log_ = "rows" + text;
        // The piece's own set forgets rows that went; the application's keeps them.
        if (!bound_) std::erase_if(expanded_, [&](const std::string& key) { return !exists(key); });
        PieceHarness::write(signal_, items_);
        return;
      }
      case 1:
      case 2: {
        const std::string key = pick(6) == 0 ? "x" : kRowKeys[pick(kRowKeys.size())];
        const bool open = pick(2) == 0;
        log_ = fmt::format("{} {} on the tree", open ? "open" : "close", key);
        if (exists(key)) {
          // The native tree changes what it shows, then reports it.
          if (open) native_open_.insert(k(key));
          else native_open_.erase(k(key));
          if (open) expanded_.insert(key);
          else expanded_.erase(key);
        }
        PieceHarness::send(node_, event_kind::row_expanded,
                           orv_core::tree::AnyValue::of(orv_core::tree::RowExpansion{k(key), open}));
        return;
      }
      case 3: {
        const std::string key = kRowKeys[pick(kRowKeys.size())];
        log_ = fmt::format("reveal {}", key);
        if (const auto above = ancestors(key))
          for (const auto& up : *above) expanded_.insert(up);
        PieceHarness::write(reveal_, std::optional<std::string>(key));
        return;
      }
      default: {
        const std::string key = kRowKeys[pick(kRowKeys.size())];
        const bool open = pick(2) == 0;
        log_ = fmt::format("the application {} {}", open ? "opens" : "closes", key);
        if (open) expanded_.insert(key);
        else expanded_.erase(key);
        sources::KeySet next(expanded_.begin(), expanded_.end());
        PieceHarness::write(binding_, std::move(next));
        return;
      }
    }
  }

  // What the native tree has open, from what it was told: a reload closes
  // every row.
  void settle() {
    auto& all = h_.backend->tree_updates;
    for (; seen_ < all.size(); ++seen_) {
      const list::TreeUpdate& update = all[seen_].second;
      if (std::holds_alternative<list::TreeReload>(update)) native_open_.clear();
      if (const auto* e = std::get_if<list::TreeSetExpanded>(&update)) {
        if (e->expanded) native_open_.insert(e->key);
        else native_open_.erase(e->key);
      }
    }
  }

  void check() {
    SCOPED_TRACE(fmt::format("{}, {} set, after {}", composed_ ? "composed" : "native",
                             bound_ ? "application's" : "piece's", history_));
    if (bound_) {
      sources::KeySet held(expanded_.begin(), expanded_.end());
      EXPECT_EQ(binding_.get_untracked(), held) << "the application's set";
    }
    if (composed_) return check_list();
    // Rows and their children, in row order.
    std::vector<std::uint64_t> roots;
    std::map<std::uint64_t, std::vector<std::uint64_t>> children;
    for (const auto& e : items_) {
      if (const auto up = parent_of(e.key)) children[k(*up)].push_back(k(e.key));
      else roots.push_back(k(e.key));
    }
    EXPECT_EQ(native_->children(), roots) << "the roots";
    for (const auto& e : items_) EXPECT_EQ(native_->children(k(e.key)), children[k(e.key)]) << "under " << e.key;
    // Open rows among the rows there are.
    std::set<std::uint64_t> open, wanted;
    for (const auto& e : items_) {
      if (native_open_.contains(k(e.key))) open.insert(k(e.key));
      if (expanded_.contains(e.key)) wanted.insert(k(e.key));
    }
    EXPECT_EQ(open, wanted) << "the open rows";
  }

  // The list shows the roots and, under each open row, its children.
  void check_list() {
    std::vector<std::string> wanted;
    const auto descend = [&](const auto& self, const std::optional<std::string>& parent) -> void {
      for (const auto& e : items_) {
        if (parent_of(e.key) != parent) continue;
        wanted.push_back(e.key);
        if (expanded_.contains(e.key)) self(self, e.key);
      }
    };
    descend(descend, std::nullopt);
    const auto model = orv_core::shell::backend_list_model(node_);
    ASSERT_TRUE(model);
    std::vector<std::string> shown;
    for (std::uint64_t i = 0; i < model->config.row_count(); ++i) {
      const std::uint64_t row = model->config.row_key(i);
      std::string name = "?";
      for (const char* key : kRowKeys)
        if (row == key_hash_u64(k(key))) name = key;
      shown.push_back(name);
    }
    EXPECT_EQ(shown, wanted) << "the rows shown";
  }

  std::mt19937_64 random_;
  PieceHarness h_;
  orv_pieces::testing::PostingToBackend posting_{*h_.backend};
  bool composed_ = false;
  bool bound_ = false;
  RowEntries items_;
  Signal<RowEntries> signal_ = Signal<RowEntries>::create({});
  Signal<std::optional<std::string>> reveal_ = Signal<std::optional<std::string>>::create(std::nullopt);
  Signal<sources::KeySet> binding_ = Signal<sources::KeySet>::create({});
  NodeId node_;
  std::unique_ptr<orv::testing::FakeNativeTree> native_;
  std::set<std::string> expanded_;
  std::set<std::uint64_t> native_open_;
  std::size_t seen_ = 0;
  std::string log_;
  std::string history_;
};

TEST(TreeModel, RowsAndExpansionFollowThePlainModel) {
  orv_pieces::testing::for_each_model_seed(300, [](std::uint64_t seed) { TreeModel(seed).run(60); });
}

}  // namespace
}  // namespace orv_pieces::structure
