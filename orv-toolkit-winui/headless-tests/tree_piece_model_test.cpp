// A tree piece over a reactive flat list of items that name their parents,
// built as the application builds one, through the tree and this backend
// onto the real shim's tree view, kept in step with a plain model: items
// come and go (their children then become roots), change parents (into
// loops too, which are not shown), move among their siblings and are edited
// in place, the user opens and closes rows with their buttons and picks a
// row, the application picks another. After every settled turn the shim
// shows the model's visible rows in order, each at its depth, with its own
// content, its button only when it has children, open only when it is, and
// only the selected row looks selected.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/sources/key_set_source.hpp"
#include "orv/pieces/structure/tree_piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/tree_view.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

struct Entry {
  std::string key;
  std::optional<std::string> parent;
  std::string text;
};
using EntryTree = orv_pieces::structure::TreePiece<Entry>;

// One row as the model expects it, or as the shim's tree view shows it.
struct ShownRow {
  std::string content;
  double depth = 0;
  bool has_button = false;
  bool open = false;  // as its button shows, when it has one
  bool selected = false;
  friend bool operator==(const ShownRow&, const ShownRow&) = default;
};

void PrintTo(const ShownRow& row, std::ostream* out) {
  *out << fmt::format("{{'{}' depth {}{}{}}}", row.content, row.depth,
                      row.has_button ? (row.open ? " open" : " closed") : "", row.selected ? " selected" : "");
}

// The rows of the shim's tree view, top to bottom: under its scroll viewer
// a panel of rows, each a grid of the expand button (a glyph) and the
// content's grid, its first column as wide as the row's indentation.
std::vector<ShownRow> rows_of(const orv_ui::Element& tree) {
  std::vector<ShownRow> out;
  const orv_ui::Element* panel = tree.child();
  if (panel == nullptr) return out;
  for (const auto& row : panel->children()) {
    const orv_ui::Element& grid = *row->child();
    const orv_ui::Element& button = *grid.children()[0];
    const bool has_button =
        button.get_enum<orv_ui::Visibility>(orv_ui::Prop::visibility) == orv_ui::Visibility::visible;
    out.push_back({texts_under(*grid.children()[1]),
                   (grid.column_definitions()[0].value - orv_ui::TreeView::kIndent) / orv_ui::TreeView::kIndent,
                   has_button, has_button && texts_under(button) == "\u2304",
                   row->get_color(orv_ui::Prop::background).a != 0});
  }
  return out;
}

class TreePieceModel {
 public:
  explicit TreePieceModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  // With `bound`, the application keeps the open rows in a signal of its
  // own, which the piece writes when the user opens or closes one.
  void run(int turns, bool bound) {
    bound_ = bound;
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (int i = 0; i < 16; ++i) add_item();
    items_ = Signal<std::vector<Entry>>::create(model_);
    selection_ = Signal<std::vector<std::string>>::create({});
    bound_open_ = Signal<orv_pieces::sources::KeySet>::create({});
    EntryTree tree([items = items_] { return items.get(); }, [](const Entry& item) { return item.key; },
                  [](const Entry& item) { return item.parent; },
                  [](const EntryTree::RowState& row) -> AnyPiece {
                    return LabelPiece(TextSource::computed([item = row.item] {
                      const Entry it = item.get();
                      return it.key + " " + it.text;
                    }));
                  });
    if (bound)
      tree.expanded = Signal<orv_pieces::sources::SharedKeySetSource>::create(
          orv_pieces::sources::signal_key_set_source(bound_open_));
    tree.selection = [selection = selection_] { return selection.get(); };
    tree.on_select = [selection = selection_](const std::vector<Entry>& chosen) {
      std::vector<std::string> keys;
      for (const Entry& item : chosen) keys.push_back(item.key);
      selection.set(keys);
    };
    node_ = pipeline.build(std::move(tree));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  // Any item's key, or none a third of the time.
  std::optional<std::string> some_key() {
    if (model_.empty() || random_() % 3 == 0) return std::nullopt;
    return model_[pick(model_.size())].key;
  }
  void add_item() {
    model_.insert(model_.begin() + std::ptrdiff_t(pick(model_.size() + 1)),
                  Entry{fmt::format("n{}", next_key_++), some_key(), fmt::format("v{}", random_() % 10)});
  }
  const Entry* find(const std::string& key) const {
    const auto it = std::ranges::find(model_, key, &Entry::key);
    return it == model_.end() ? nullptr : &*it;
  }

  void step() {
    switch (random_() % 11) {
      case 0: add_item(); break;
      case 1:  // an item goes; its children name no row now, so are roots
        if (!model_.empty()) {
          const auto at = model_.begin() + std::ptrdiff_t(pick(model_.size()));
          gone_.push_back(*at);
          model_.erase(at);
        }
        break;
      case 9:  // an item that went comes back
        if (!gone_.empty()) {
          const std::size_t i = pick(gone_.size());
          model_.insert(model_.begin() + std::ptrdiff_t(pick(model_.size() + 1)), gone_[i]);
          gone_.erase(gone_.begin() + std::ptrdiff_t(i));
        }
        break;
      case 10:  // the application opens or closes a row
        if (const std::optional<std::string> key = some_key(); key && bound_) {
          if (!open_.erase(*key)) open_.insert(*key);
          orv_reactive::batch([&] { bound_open_.set({open_.begin(), open_.end()}); });
        }
        return;
      case 2:  // another parent, perhaps its own descendant or itself
        if (!model_.empty()) model_[pick(model_.size())].parent = some_key();
        break;
      case 3:  // an item moves among the items, so among its siblings
        if (model_.size() > 1) {
          const std::size_t from = pick(model_.size());
          const Entry item = model_[from];
          model_.erase(model_.begin() + std::ptrdiff_t(from));
          model_.insert(model_.begin() + std::ptrdiff_t(pick(model_.size() + 1)), item);
        }
        break;
      case 4:  // content edited in place
        if (!model_.empty()) model_[pick(model_.size())].text += "+";
        break;
      case 5:  // the user opens or closes a row with its button
      case 6:
        toggle_a_row();
        return;
      case 7:  // the user picks a row, or the application does
        if (random_() % 2 == 0) {
          tap_a_row();
        } else {
          const std::optional<std::string> key = some_key();
          selected_ = key ? std::vector{*key} : std::vector<std::string>{};
          orv_reactive::batch([&] { selection_.set(selected_); });
        }
        return;
      default:
        std::ranges::shuffle(model_, random_);
        break;
    }
    // The piece's own set of open rows forgets rows that are gone: one that
    // comes back is closed. The application's set keeps them.
    if (!bound_) std::erase_if(open_, [&](const std::string& key) { return find(key) == nullptr; });
    orv_reactive::batch([&] { items_.set(model_); });
  }

  // The model's visible rows: the roots (items whose parent names no item)
  // and under each open row its children, in item order; rows caught in a
  // loop reach no root and are not shown.
  std::vector<ShownRow> visible() const {
    std::vector<ShownRow> out;
    const auto children_of = [&](const std::optional<std::string>& parent) {
      std::vector<const Entry*> out;
      for (const Entry& item : model_) {
        const bool root = !item.parent || find(*item.parent) == nullptr;
        if (parent ? item.parent == parent : root) out.push_back(&item);
      }
      return out;
    };
    const auto walk = [&](const auto& self, const std::optional<std::string>& parent, double depth) -> void {
      for (const Entry* item : children_of(parent)) {
        const bool has_children = std::ranges::any_of(
            model_, [&](const Entry& other) { return other.parent == item->key && other.key != item->key; });
        const bool open = open_.contains(item->key);
        out.push_back({item->key + " " + item->text, depth, has_children, has_children && open,
                       std::ranges::count(selected_, item->key) > 0});
        if (open) self(self, item->key, depth + 1);
      }
    };
    walk(walk, std::nullopt, 0);
    return out;
  }

  orv_ui::Element& row_element(std::size_t i) const { return *pipeline_->element(node_)->child()->children()[i]; }

  void toggle_a_row() {
    pipeline_->pass_time();
    const std::vector<ShownRow> shown = visible();
    std::vector<std::size_t> with_button;
    for (std::size_t i = 0; i < shown.size(); ++i)
      if (shown[i].has_button) with_button.push_back(i);
    if (with_button.empty()) return;
    const std::size_t i = with_button[pick(with_button.size())];
    const orv_ui::Element& button = *row_element(i).child()->children()[0];
    if (!pipeline_->tap(button)) return;
    const std::string key = shown[i].content.substr(0, shown[i].content.find(' '));
    if (!open_.erase(key)) open_.insert(key);
  }

  void tap_a_row() {
    pipeline_->pass_time();
    const std::vector<ShownRow> shown = visible();
    if (shown.empty()) return;
    const std::size_t i = pick(shown.size());
    if (!pipeline_->tap(*row_element(i).child()->children()[1])) return;
    selected_ = {shown[i].content.substr(0, shown[i].content.find(' '))};
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}{}, {}", seed_, bound_ ? ", bound" : "", when));
    const orv_ui::Element* tree = pipeline_->element(node_);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(rows_of(*tree), visible());
    EXPECT_EQ(selection_.get_untracked(), selected_) << "the selection was rewritten";
    if (bound_) {
      EXPECT_EQ(bound_open_.get_untracked(), orv_pieces::sources::KeySet(open_.begin(), open_.end()))
          << "the application's open rows";
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId node_;
  std::vector<Entry> model_;
  std::uint64_t next_key_ = 1;
  std::vector<Entry> gone_;
  bool bound_ = false;
  std::set<std::string> open_;
  Signal<orv_pieces::sources::KeySet> bound_open_;
  std::vector<std::string> selected_;
  Signal<std::vector<Entry>> items_;
  Signal<std::vector<std::string>> selection_;
};

TEST(TreePieceModel, TheTreeViewShowsTheModelsVisibleRowsAfterEachChange) {
  for (const bool bound : {false, true})
    for_each_model_seed(30, [&](std::uint64_t seed) { TreePieceModel(seed).run(150, bound); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
