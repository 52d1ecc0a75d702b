// A list the user selects in and edits, built as the application builds
// one, through the tree and this backend onto the real shim, kept in step
// with a plain model; with one or many selected rows, with sections, and
// with rows of the list's own around the items. The user taps rows with Ctrl
// and Shift held, moves the keyboard cursor with and without Shift, selects
// with Space and selects all, deletes rows from their menu and drags them to
// other places; the application mirrors every selection it hears into its
// own list of keys, which it also writes itself (with keys that are gone,
// come back or repeat), and changes its items under the cursor. After every
// settled turn the rows shown, the rows the shim shows selected, the cursor
// row, the items the application holds and the selections it heard match
// the model.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "list_actions.hpp"
#include "list_cells.hpp"
#include "list_records.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_reactive::Signal;
namespace test_control = orv_ui::test_control;
namespace xaml = orv_toolkit_xaml_sys::shim;

struct Entry {
  std::uint64_t key = 0;
  std::string text;
  std::uint64_t section = 0;
};
using EditedList = orv_pieces::structure::List<Entry, std::uint64_t>;
using KeyList = std::vector<std::uint64_t>;

// The model: the items, the rows selected natively (by key: the keys are
// unique), the anchor a range extends from, the cursor row (among the rows
// shown: with the list's own rows above and below the items when
// `decorated`, a header before each run of one section when `sectioned`),
// and the selection the application last wrote (and the rows the list last
// sent for it).
struct EditModel {
  bool multi = true;
  bool decorated = false;
  bool sectioned = false;
  std::vector<Entry> items;
  std::set<std::uint64_t> selected;
  std::optional<std::uint64_t> anchor;
  std::int64_t cursor = 0;
  KeyList app_selection;
  std::optional<std::vector<std::uint64_t>> sent;
  bool cells_moved = false;  // rows came, went or scrolled: the focused cell may have gone

  // The rows shown, each with the item it shows: "top", "nothing" while
  // there are no items, the items with their sections' headers, "bottom".
  struct Shown {
    std::string text;
    std::optional<std::size_t> item;
  };
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    if (decorated) out.push_back({"top", {}});
    if (decorated && items.empty()) out.push_back({"nothing", {}});
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (sectioned && (i == 0 || items[i].section != items[i - 1].section))
        out.push_back({fmt::format("section {}", items[i].section), {}});
      out.push_back({fmt::format("{} {}", items[i].key, items[i].text), i});
    }
    if (decorated) out.push_back({"bottom", {}});
    return out;
  }
  std::int64_t shown_count() const { return std::int64_t(shown().size()); }
  std::optional<std::size_t> item_at(std::int64_t row) const {
    const std::vector<Shown> all = shown();
    return row >= 0 && row < std::int64_t(all.size()) ? all[std::size_t(row)].item : std::nullopt;
  }
  bool is_item(std::int64_t row) const { return item_at(row).has_value(); }
  std::int64_t shown_row_of(std::size_t item) const {
    const std::vector<Shown> all = shown();
    for (std::size_t r = 0; r < all.size(); ++r)
      if (all[r].item == item) return std::int64_t(r);
    return -1;
  }
  std::optional<std::size_t> row_of(std::uint64_t key) const {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].key == key) return i;
    return std::nullopt;
  }
  std::set<std::uint64_t> selected_rows() const {
    std::set<std::uint64_t> rows;
    for (std::uint64_t key : selected)
      if (const auto row = row_of(key)) rows.insert(*row);
    return rows;
  }
  KeyList keys_of(const std::set<std::uint64_t>& rows) const {
    KeyList keys;
    for (std::uint64_t row : rows) keys.push_back(items[row].key);
    return keys;
  }
  // The rows the application's selection names, in its order.
  std::vector<std::uint64_t> wanted_rows() const {
    std::vector<std::uint64_t> rows;
    for (std::uint64_t key : app_selection)
      if (const auto row = row_of(key)) rows.push_back(*row);
    return rows;
  }
  // A selection the list is sent: those rows, the last of them the anchor.
  void send_wanted() {
    const std::vector<std::uint64_t> rows = wanted_rows();
    if (sent == rows) return;
    sent = rows;
    selected.clear();
    for (std::uint64_t row : rows) selected.insert(items[row].key);
    anchor.reset();
    if (!rows.empty()) anchor = items[*std::ranges::max_element(rows)].key;
  }
  // The items changed: the selection keeps its keys, the cursor its row.
  void items_changed() {
    cells_moved = true;
    std::erase_if(selected, [&](std::uint64_t key) { return !row_of(key); });
    if (anchor && !row_of(*anchor)) anchor.reset();
    cursor = std::clamp<std::int64_t>(cursor, 0, std::max<std::int64_t>(shown_count() - 1, 0));
  }
  // A selecting input on `row` with the Ctrl (1) and Shift (2) bits; the
  // keys the application then hears.
  KeyList select(std::uint64_t row, int mods) {
    const std::size_t count = items.size();
    std::set<std::uint64_t> rows = selected_rows();
    if (!multi) {
      rows = {row};
      anchor = items[row].key;
    } else if (mods & 2) {
      std::uint64_t from = row;
      if (anchor)
        if (const auto at = row_of(*anchor)) from = std::min<std::uint64_t>(*at, count - 1);
      rows.clear();
      for (std::uint64_t r = std::min(from, row); r <= std::max(from, row); ++r) rows.insert(r);
    } else if (mods & 1) {
      if (rows.erase(row) == 0) rows.insert(row);
      anchor = items[row].key;
    } else {
      rows = {row};
      anchor = items[row].key;
    }
    selected.clear();
    for (std::uint64_t r : rows) selected.insert(items[r].key);
    return keys_of(rows);
  }
  // Ctrl+A on the cursor's `row`: one row when only one may be selected.
  KeyList select_all(std::uint64_t row) {
    if (!multi) return select(row, 0);
    selected.clear();
    for (const Entry& item : items) selected.insert(item.key);
    return keys_of(selected_rows());
  }
};

class ListEditModel {
 public:
  explicit ListEditModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns, bool multi, bool decorated, bool sectioned) {
    model_.multi = multi;
    model_.decorated = decorated;
    model_.sectioned = sectioned;
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (std::uint64_t k = 1; k <= 20; ++k) model_.items.push_back(new_item(k));
    app_items_ = model_.items;
    items_ = Signal<std::vector<Entry>>::create(app_items_);
    selection_ = Signal<KeyList>::create({});
    EditedList list([items = items_] { return items.get(); }, [](const Entry& item) { return item.key; },
                  [](const EditedList::RowState& row) -> AnyPiece {
                    return LabelPiece(TextSource::computed([item = row.item] {
                      const Entry it = item.get();
                      return fmt::format("{} {}", it.key, it.text);
                    }));
                  });
    list.multi_select = multi ? 1 : 0;
    if (sectioned)
      list.sections = EditedList::Sections{
          [](const Entry& item) { return item.section; },
          [](const EditedList::RowState& row) -> AnyPiece {
            return LabelPiece(
                TextSource::computed([item = row.item] { return fmt::format("section {}", item.get().section); }));
          }};
    if (decorated) {
      list.header = [] { return AnyPiece(LabelPiece(TextSource("top"))); };
      list.footer = [] { return AnyPiece(LabelPiece(TextSource("bottom"))); };
      list.empty_state = [] { return AnyPiece(LabelPiece(TextSource("nothing"))); };
    }
    // The application mirrors what it hears and shows its own selection.
    list.on_selection_change = [this](const KeyList& keys) {
      heard_.push_back(keys);
      selection_.set(keys);
    };
    list.selected_rows = [items = items_, selection = selection_] {
      const std::vector<Entry> now = items.get();
      std::vector<std::uint64_t> rows;
      for (std::uint64_t key : selection.get())
        for (std::size_t i = 0; i < now.size(); ++i)
          if (now[i].key == key) {
            rows.push_back(i);
            break;
          }
      return rows;
    };
    list.remove = EditedList::Delete{};
    list.remove->on_delete = [this](std::uint64_t row) {
      if (row < app_items_.size()) app_items_.erase(app_items_.begin() + std::ptrdiff_t(row));
      items_.set(app_items_);
    };
    list.reorder = EditedList::Reorder{};
    list.reorder->on_move = [this](std::uint64_t from, std::uint64_t to) {
      if (from < app_items_.size() && to < app_items_.size()) {
        const Entry item = app_items_[from];
        app_items_.erase(app_items_.begin() + std::ptrdiff_t(from));
        app_items_.insert(app_items_.begin() + std::ptrdiff_t(to), item);
      }
      items_.set(app_items_);
    };
    list_node_ = pipeline.build(std::move(list));
    model_.send_wanted();
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  // The keys held for the Ctrl (1) and Shift (2) bits.
  static std::uint32_t modifier_keys(int mods) {
    return (mods & 1 ? std::uint32_t(orv_ui::kModControl) : 0u) | (mods & 2 ? std::uint32_t(orv_ui::kModShift) : 0u);
  }
  Entry new_item(std::uint64_t key) { return {key, fmt::format("v{}", random_() % 100), random_() % 3}; }
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  ElementHandle* list_handle() const { return pipeline_->handle(list_node_); }
  xaml::WinuiList& shim_list() const { return *xaml::list_of(list_handle()); }

  std::vector<std::shared_ptr<xaml::WinuiListCell>> shown_cells() const { return headless::shown_cells(shim_list()); }

  // The application writes its items; the list keeps the selection's keys.
  void change_items() {
    std::vector<Entry>& items = model_.items;
    const auto at = [&](std::size_t i) { return items.begin() + std::ptrdiff_t(i); };
    switch (random_() % 5) {
      case 0:
      case 4:
        for (int n = int(1 + random_() % 3); n > 0; --n)
          items.insert(at(pick(items.size() + 1)), new_item(next_key_++));
        break;
      case 1:
        if (!items.empty()) items.erase(at(pick(items.size())));
        break;
      case 2:
        if (items.size() > 1) {
          const std::size_t from = pick(items.size());
          const Entry item = items[from];
          items.erase(at(from));
          items.insert(at(pick(items.size() + 1)), item);
        }
        break;
      default: std::ranges::shuffle(items, random_); break;
    }
    app_items_ = items;
    did_ = "the items changed";
    orv_reactive::batch([&] { items_.set(app_items_); });
    model_.items_changed();
    model_.send_wanted();
  }

  // The application writes a selection of its own: keys it shows, keys gone
  // (or never there), a key twice, or none.
  void write_selection() {
    KeyList keys;
    for (int n = int(random_() % 4); n > 0; --n) {
      if (!model_.items.empty() && random_() % 4 != 0) {
        keys.push_back(model_.items[pick(model_.items.size())].key);
      } else {
        keys.push_back(random_() % 2 ? 9999 : gone_key());
      }
    }
    if (!keys.empty() && random_() % 4 == 0) keys.push_back(keys.front());
    model_.app_selection = keys;
    did_ = "the application selected";
    orv_reactive::batch([&] { selection_.set(keys); });
    model_.send_wanted();
  }
  // A key the items had once and may get back.
  std::uint64_t gone_key() { return 1 + random_() % (next_key_ - 1); }

  // What the user did made the list report `keys`; the application mirrors it.
  void heard(const KeyList& keys) {
    expected_heard_.push_back(keys);
    model_.app_selection = keys;
    model_.send_wanted();
  }

  void tap_row(int mods) {
    const auto shown = shown_cells();
    if (shown.empty()) return;
    const auto cell = shown[pick(shown.size())];
    const std::uint64_t row = *model_.item_at(cell->row);
    test_control::hold_modifiers(shim::loop(), modifier_keys(mods));
    test_control::click_at(pipeline_->window(), centre_of(*cell));
    pipeline_->settle();
    test_control::hold_modifiers(shim::loop(), 0);
    model_.cursor = cell->row;
    did_ = fmt::format("tap row {} with {}", row, mods);
    focused_ = true;
    heard(model_.select(row, mods));
  }

  // The row of the cell holding the focus, or -1.
  std::int64_t focused_row() const {
    const orv_ui::Element* f = pipeline_->window().focused();
    for (const auto& cell : shim_list().cells)
      if (f && f == cell->item_container.get()) return cell->row;
    return -1;
  }
  std::string debug_focus() const {
    std::string out = fmt::format(" items {} focus", model_.items.size());
    const orv_ui::Element* f = pipeline_->window().focused();
    for (const auto& cell : shim_list().cells)
      if (f == cell->item_container.get()) out += fmt::format(" on cell of row {}", cell->row);
    if (f == &shim_list().repeater->scroll_viewer()) out += " on viewer";
    if (!f) out += " none";
    return out;
  }
  // Whether the window's focus is inside the list.
  bool focus_in_list() const {
    const orv_ui::Element& viewer = shim_list().repeater->scroll_viewer();
    for (const orv_ui::Element* e = pipeline_->window().focused(); e; e = e->parent())
      if (e == &viewer) return true;
    return false;
  }

  void press_key() {
    if (model_.shown_count() == 0 || !focused_) return;
    static constexpr std::uint32_t keys[] = {orv_ui::kKeyUp, orv_ui::kKeyDown, orv_ui::kKeyHome, orv_ui::kKeyEnd,
                                             orv_ui::kKeySpace};
    const std::uint32_t key = keys[pick(std::size(keys))];
    const int mods = int(random_() % 4);
    const std::uint32_t held = modifier_keys(mods);
    test_control::inject_key(pipeline_->window(), key, true, held);
    test_control::inject_key(pipeline_->window(), key, false, held);
    const std::int64_t last = model_.shown_count() - 1;
    std::int64_t n = model_.cursor, d = 0;
    switch (key) {
      case orv_ui::kKeyUp: n -= 1, d = -1; break;
      case orv_ui::kKeyDown: n += 1, d = 1; break;
      case orv_ui::kKeyHome: n = 0, d = 1; break;
      case orv_ui::kKeyEnd: n = last, d = -1; break;
      default: break;
    }
    n = std::clamp<std::int64_t>(n, 0, last);
    // The list's own rows are skipped, in the key's direction first.
    const auto scan = [&](std::int64_t from, std::int64_t by) -> std::optional<std::int64_t> {
      for (std::int64_t r = from; r >= 0 && r <= last; r += by)
        if (model_.is_item(r)) return r;
      return std::nullopt;
    };
    if (d != 0 && !model_.is_item(n)) n = scan(n, d).value_or(scan(n - d, -d).value_or(n));
    model_.cursor = n;
    did_ = fmt::format("key {:#x} with {}", key, mods);
    if ((!(mods & 1) || key == orv_ui::kKeySpace) && model_.is_item(n))
      heard(model_.select(*model_.item_at(n), mods));
  }

  void select_all() {
    if (model_.shown_count() == 0 || !focused_) return;
    test_control::inject_key(pipeline_->window(), 'A', true, orv_ui::kModControl);
    test_control::inject_key(pipeline_->window(), 'A', false, orv_ui::kModControl);
    did_ = "select all";
    // From the list's own rows no selection is made.
    if (model_.is_item(model_.cursor)) heard(model_.select_all(*model_.item_at(model_.cursor)));
  }

  // The user opens a row's menu and chooses Delete.
  void delete_row() {
    const auto shown = shown_cells();
    if (shown.empty()) return;
    const auto cell = shown[pick(shown.size())];
    const std::uint64_t row = *model_.item_at(cell->row);
    test_control::right_click_at(pipeline_->window(), centre_of(*cell));
    pipeline_->settle();
    xaml::invoke_list_action(list_handle(), cell->handle.get(), 1, 0);
    if (cell->menu_flyout) orv_ui::close_menu_flyout(*cell->menu_flyout);
    did_ = fmt::format("delete row {}", row);
    // A list with sections offers no delete, so no menu opens.
    if (model_.sectioned) return;
    // The menu gave the focus back to its row.
    model_.cursor = cell->row;
    focused_ = true;
    model_.items.erase(model_.items.begin() + std::ptrdiff_t(row));
    model_.items_changed();
    model_.send_wanted();
  }

  // The user drags a row onto another one.
  void drag_row() {
    const auto shown = shown_cells();
    if (shown.size() < 2) return;
    const auto from = shown[pick(shown.size())];
    const auto to = shown[pick(shown.size())];
    const std::size_t from_row = *model_.item_at(from->row);
    std::size_t to_row = *model_.item_at(to->row);
    // A row stays in its run of one section.
    if (model_.sectioned) {
      std::size_t first = from_row, last = from_row;
      while (first > 0 && model_.items[first - 1].section == model_.items[from_row].section) --first;
      while (last + 1 < model_.items.size() && model_.items[last + 1].section == model_.items[from_row].section) ++last;
      to_row = std::clamp(to_row, first, last);
    }
    const orv_ui::Point start = centre_of(*from), end = centre_of(*to);
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::down, start);
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, {start.x + 2, start.y + 8});
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, {end.x, end.y - 4});
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, end);
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::up, end);
    did_ = fmt::format("drag row {} to {}", from_row, to_row);
    if (from_row != to_row) {
      const Entry item = model_.items[from_row];
      model_.items.erase(model_.items.begin() + std::ptrdiff_t(from_row));
      model_.items.insert(model_.items.begin() + std::ptrdiff_t(to_row), item);
    }
    model_.items_changed();
    model_.send_wanted();
  }

  void step() {
    did_ = "other";
    pipeline_->pass_time();
    switch (random_() % 9) {
      case 0: change_items(); break;
      case 1: write_selection(); break;
      case 2: tap_row(0); break;
      case 3: tap_row(int(1 + random_() % 3)); break;
      case 4:
      case 5: press_key(); break;
      case 6: select_all(); break;
      case 7: delete_row(); break;
      default:
        if (random_() % 2) {
          drag_row();
        } else {
          did_ = "wheel";
          model_.cells_moved = true;
          test_control::inject_wheel(pipeline_->window(), {150, 200}, double(int(random_() % 9) - 4) * 120);
        }
        break;
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}{}{}{}, {}: {}", seed_, model_.multi ? "" : ", single",
                             model_.decorated ? ", decorated" : "", model_.sectioned ? ", sectioned" : "", when,
                             did_));
    ASSERT_NE(xaml::list_of(list_handle()), nullptr);
    const std::vector<Entry>& items = model_.items;
    ASSERT_EQ(app_items_.size(), items.size()) << "the application's items";
    for (std::size_t i = 0; i < items.size(); ++i) ASSERT_EQ(app_items_[i].key, items[i].key) << "item " << i;
    const std::vector<EditModel::Shown> shown = model_.shown();
    for (const auto& cell : shim_list().cells) {
      if (cell->row < 0) continue;
      ASSERT_LT(std::size_t(cell->row), shown.size()) << "a cell bound past the last row";
      EXPECT_EQ(texts_under(*cell->content), shown[std::size_t(cell->row)].text) << "row " << cell->row;
    }
    std::set<std::int64_t> native(shim_list().selected_rows.begin(), shim_list().selected_rows.end()), wanted;
    for (const std::uint64_t row : model_.selected_rows()) wanted.insert(model_.shown_row_of(row));
    EXPECT_EQ(native, wanted) << "the rows shown selected";
    // Rows that came, went or scrolled away may have taken the focused cell
    // with them, and the window passed the focus on to another row's cell
    // (where is the window's choice): the cursor then goes with it.
    if (std::exchange(model_.cells_moved, false) && focused_row() == shim_list().cursor_row)
      model_.cursor = shim_list().cursor_row;
    EXPECT_EQ(shim_list().cursor_row, model_.cursor) << "the cursor row" << debug_focus();
    if (focused_) {
      EXPECT_TRUE(focus_in_list()) << "the list lost the focus";
    }
    EXPECT_EQ(heard_, expected_heard_) << "the selections the application heard";
    heard_.clear();
    expected_heard_.clear();
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId list_node_;
  EditModel model_;
  std::vector<Entry> app_items_;
  std::uint64_t next_key_ = 100;
  Signal<std::vector<Entry>> items_;
  Signal<KeyList> selection_;
  std::vector<KeyList> heard_, expected_heard_;
  std::string did_;  // the turn's input, for the failure message
  bool focused_ = false;  // the user tapped a row: the keys go to the list
};

TEST(ListEditModel, SelectionsCursorAndUserEditsFollowTheModel) {
  for (const bool multi : {true, false})
    for (const bool sectioned : {false, true})
      for (const bool decorated : {false, true})
        for_each_model_seed(8, [&](std::uint64_t seed) { ListEditModel(seed).run(150, multi, decorated, sectioned); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
