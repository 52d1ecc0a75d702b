// A reactive keyed list, built as the application builds one, through the
// tree and this backend onto the real shim, kept in step with a plain model:
// items come, go, move, are replaced and edited in place, sections form and
// break up, keys repeat, and a keyed selection follows its key. After every settled turn
// each cell the shim has realised shows the text of the model's entry at its
// row (a section's header or an item, so recycled cells show their new
// item), and only the selected key's row looks selected.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;

struct Item {
  std::uint64_t key = 0;
  std::string text;
  std::uint64_t section = 0;
};
using ItemList = orv_pieces::structure::List<Item, std::uint64_t>;
using Row = ItemList::RowState;

// Whether the cell's chrome, between its content and the list, is painted
// as the selected row's.
bool looks_selected(const orv_ui::Element& content, const orv_ui::Element& list) {
  for (const orv_ui::Element* e = content.parent(); e && e != &list; e = e->parent())
    if (e->has_local(orv_ui::Prop::background) && e->get_color(orv_ui::Prop::background).a != 0) return true;
  return false;
}

class ListPieceModel {
 public:
  explicit ListPieceModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  // The whole run, on a thread of its own: the shell's state is per thread.
  // With `decorated`, rows of the list's own above and below the items, and
  // one in their place while there are none.
  void run(int turns, bool sectioned, bool decorated) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (std::uint64_t k = 1; k <= 30; ++k) model_.push_back(new_item(k));
    items_ = Signal<std::vector<Item>>::create(model_);
    selected_ = Signal<std::optional<std::uint64_t>>::create(std::nullopt);
    ItemList list([items = items_] { return items.get(); }, [](const Item& item) { return item.key; },
                  [](const Row& row) -> AnyPiece {
                    return LabelPiece(TextSource::computed([item = row.item] {
                      const Item it = item.get();
                      return fmt::format("{} {}", it.key, it.text);
                    }));
                  });
    list.selection = ItemList::SelectionBinding{
        [selected = selected_] { return selected.get(); },
        [selected = selected_](std::optional<std::uint64_t> key) { selected.set(key); },
        [](const std::uint64_t& key) { return orv_pieces::structure::key_hash_u64(key); }};
    if (sectioned)
      list.sections = ItemList::Sections{
          [](const Item& item) { return item.section; },
          [](const Row& row) -> AnyPiece {
            return LabelPiece(TextSource::computed(
                [item = row.item] { return fmt::format("section {}", item.get().section); }));
          }};
    if (decorated) {
      list.header = [] { return AnyPiece(LabelPiece(TextSource("top"))); };
      list.footer = [] { return AnyPiece(LabelPiece(TextSource("bottom"))); };
      list.empty_state = [] { return AnyPiece(LabelPiece(TextSource("nothing"))); };
    }
    sectioned_ = sectioned;
    decorated_ = decorated;
    list_node_ = pipeline.build(std::move(list));
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  Item new_item(std::uint64_t key) { return {key, fmt::format("v{}", random_() % 100), random_() % 3}; }
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  // One random change of the items (written as the application would, as a
  // new value of its signal) or of the selection.
  void step() {
    const auto at = [this](std::size_t i) { return model_.begin() + std::ptrdiff_t(i); };
    switch (random_() % 11) {
      case 0:  // a new item
        model_.insert(at(pick(model_.size() + 1)), new_item(next_key_++));
        break;
      case 1:  // an item goes
        if (!model_.empty()) model_.erase(at(pick(model_.size())));
        break;
      case 2:  // an item moves
        if (model_.size() > 1) {
          const std::size_t from = pick(model_.size());
          const Item item = model_[from];
          model_.erase(at(from));
          model_.insert(at(pick(model_.size() + 1)), item);
        }
        break;
      case 3:  // an item's content changes, its key stays
        if (!model_.empty()) model_[pick(model_.size())].text += "+";
        break;
      case 4:  // an item moves to another section
        if (!model_.empty()) model_[pick(model_.size())].section = random_() % 3;
        break;
      case 5:  // another item in an item's place
        if (!model_.empty()) model_[pick(model_.size())] = new_item(next_key_++);
        break;
      case 9:  // a key shown twice, with other content: the application's
               // data at fault, which the rows still show as they are
        if (!model_.empty()) {
          Item twin = model_[pick(model_.size())];
          twin.text = "twin";
          model_.insert(at(pick(model_.size() + 1)), twin);
        }
        break;
      case 6:  // the selection moves to a row's key, one gone, or none
        if (!model_.empty() && random_() % 4 != 0) {
          selected_key_ = model_[pick(model_.size())].key;
        } else {
          selected_key_ = random_() % 2 ? std::optional<std::uint64_t>(9999) : std::nullopt;
        }
        orv_reactive::batch([&] {
          selected_.set(selected_key_.transform(orv_pieces::structure::key_hash_u64));
        });
        return;
      case 7:  // the user's wheel, up or down a few notches
        orv_ui::test_control::inject_wheel(pipeline_->window(), {150, 200}, double(int(random_() % 9) - 4) * 120);
        return;
      case 8:  // the user taps a row on screen: its key becomes the selection
        tap_a_row();
        return;
      default:  // many at once: a reorder, or everything replaced
        if (random_() % 3 == 0) {
          model_.clear();
          for (int n = int(random_() % 40); n > 0; --n) model_.push_back(new_item(next_key_++));
        } else {
          std::ranges::shuffle(model_, random_);
        }
        break;
    }
    orv_reactive::batch([&] { items_.set(model_); });
  }

  void tap_a_row() {
    pipeline_->pass_time();
    std::vector<OrvWinuiVisibleCell> shown;
    for (const OrvWinuiVisibleCell& cell : realised_cells())
      if (cell.visible != 0) shown.push_back(cell);
    if (shown.empty()) return;
    const OrvWinuiVisibleCell cell = shown[pick(shown.size())];
    if (!pipeline_->tap(*shim::element_of(cell.cell))) return;
    if (const std::optional<std::size_t> row = row_at_entry(std::size_t(cell.row))) selected_key_ = model_[*row].key;
  }

  // The model's display: a header before each run of one section, then
  // each item; and the entry of the selected key.
  std::vector<std::string> display(std::optional<std::size_t>& selected) const {
    std::vector<std::string> out;
    selected.reset();
    if (decorated_) out.push_back("top");
    if (decorated_ && model_.empty()) out.push_back("nothing");
    for (std::size_t i = 0; i < model_.size(); ++i) {
      if (sectioned_ && (i == 0 || model_[i].section != model_[i - 1].section))
        out.push_back(fmt::format("section {}", model_[i].section));
      if (selected_key_ == model_[i].key) selected = out.size();
      out.push_back(fmt::format("{} {}", model_[i].key, model_[i].text));
    }
    if (decorated_) out.push_back("bottom");
    return out;
  }

  // The model's item at a display entry, none for a section header.
  std::optional<std::size_t> row_at_entry(std::size_t entry) const {
    std::size_t at = decorated_ ? 1 : 0;
    for (std::size_t i = 0; i < model_.size(); ++i) {
      if (sectioned_ && (i == 0 || model_[i].section != model_[i - 1].section) && at++ == entry) return std::nullopt;
      if (at++ == entry) return i;
    }
    return std::nullopt;
  }

  std::vector<OrvWinuiVisibleCell> realised_cells() const {
    ElementHandle* list = pipeline_->handle(list_node_);
    if (list == nullptr) return {};
    const std::int32_t n = orv_winui_list_cells_visible(list, nullptr, 0);
    std::vector<OrvWinuiVisibleCell> cells(std::size_t(std::max(n, 0)));
    orv_winui_list_cells_visible(list, cells.data(), n);
    return cells;
  }

  // Which copy of a key shown twice the selection shows, and whether a tap
  // on either moves it, is the list's choice.
  bool selection_ambiguous() const {
    return selected_key_ && std::ranges::count(model_, *selected_key_, &Item::key) > 1;
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}{}{}, {}", seed_, sectioned_ ? ", sectioned" : "",
                             decorated_ ? ", decorated" : "", when));
    std::optional<std::size_t> selected;
    const std::vector<std::string> expected = display(selected);
    const orv_ui::Element* list = pipeline_->element(list_node_);
    ASSERT_NE(list, nullptr);
    std::size_t visible = 0;
    const std::vector<OrvWinuiVisibleCell> cells = realised_cells();
    for (const OrvWinuiVisibleCell& cell : cells) {
      ASSERT_GE(cell.row, 0);
      ASSERT_LT(std::size_t(cell.row), expected.size()) << "a cell realised past the last entry";
      const orv_ui::Element* content = shim::element_of(cell.cell);
      ASSERT_NE(content, nullptr);
      const std::string shown = texts_under(*content);
      EXPECT_EQ(shown, expected[std::size_t(cell.row)]) << "row " << cell.row;
      if (!selection_ambiguous()) {
        EXPECT_EQ(looks_selected(*content, *list), selected == std::size_t(cell.row))
            << "row " << cell.row << " (" << shown << ")";
      }
      visible += cell.visible != 0;
    }
    // No row is 60 high: the window shows 8 at least.
    EXPECT_GE(visible, std::min<std::size_t>(expected.size(), 8)) << "the list is left partly blank";
    if (!selection_ambiguous()) {
      EXPECT_EQ(selected_.get_untracked(), selected_key_.transform(orv_pieces::structure::key_hash_u64))
          << "the selection was rewritten";
    }
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId list_node_;
  std::vector<Item> model_;
  std::uint64_t next_key_ = 100;
  std::optional<std::uint64_t> selected_key_;
  Signal<std::vector<Item>> items_;
  Signal<std::optional<std::uint64_t>> selected_;
  bool sectioned_ = false;
  bool decorated_ = false;
};

TEST(ListPieceModel, EveryRealisedCellShowsTheModelsEntryAfterEachChange) {
  for (const bool sectioned : {false, true})
    for (const bool decorated : {false, true})
      for_each_model_seed(20, [&](std::uint64_t seed) { ListPieceModel(seed).run(200, sectioned, decorated); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
