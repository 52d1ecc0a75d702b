// A list whose rows carry swipe and context actions that follow each row's
// data, built as the application builds one, through the tree and this
// backend onto the real shim, kept in step with a plain model. The
// application inserts, removes, moves and updates rows (also between the
// user's press and the action it chose, before the list has caught up, and
// while the row's menu or swipe sets are open), the user scrolls, flips the
// reading direction, chooses actions from a row's swipe sets and from its
// menu, deletes and drags rows. After every settled turn each realised cell
// carries the actions of the row it shows, on the sides the direction
// gives, and every action the application heard reached the row the user
// chose it on as the action the user saw there, or nothing did.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "list_actions.hpp"
#include "list_cells.hpp"
#include "list_records.hpp"
#include "orv/core/menu/menu_lines.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/structure/list.hpp"
#include "orv/pieces/structure/row_key.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/native_lists.hpp"
#include "orv/ui/hit_test.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using orv_pieces::AnyPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;
using orv_pieces::structure::row_key_of;
using orv_pieces::structure::RowSwipeAction;
using orv_reactive::Signal;
namespace test_control = orv_ui::test_control;
namespace xaml = orv_toolkit_xaml_sys::shim;

struct ActionRow {
  std::uint64_t key = 0;
  std::uint64_t version = 0;
};
using ActionList = orv_pieces::structure::List<ActionRow, std::uint64_t>;

// One action as a row offers it, from the row's data alone: how many a side
// has, their titles, icons and destructive looks change with its version.
struct OfferedAction {
  std::string title;
  bool icon = false, destructive = false;
};
std::vector<OfferedAction> offered_actions(const ActionRow& item, int side) {
  const std::uint64_t n = (item.key * (side ? 7 : 3) + item.version) % 3;
  std::vector<OfferedAction> out;
  for (std::uint64_t i = 0; i < n; ++i)
    out.push_back({fmt::format("{}.{}.{}{}", item.key, item.version, side ? 'T' : 'L', i), (item.version + i) % 2 == 0,
                   (item.key + i) % 3 == 0});
  return out;
}
bool row_deletable(const ActionRow& item) { return item.key % 4 != 0; }

// What the application heard: an action of a row (side 0 leading, 1
// trailing; index -1 the delete), by the row's key and data when it ran.
struct HeardAction {
  std::uint64_t key = 0, version = 0;
  int side = 0, index = 0;
  friend bool operator==(const HeardAction&, const HeardAction&) = default;
};
std::string describe_heard(const std::vector<HeardAction>& heard) {
  std::string out;
  for (const HeardAction& h : heard) out += fmt::format(" {}v{}:{}/{}", h.key, h.version, h.side, h.index);
  return out.empty() ? " nothing" : out;
}

class ListActionsModel {
 public:
  explicit ListActionsModel(std::uint64_t seed) : random_(seed), seed_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    for (std::uint64_t k = 1; k <= 24; ++k) items_.push_back({k, random_() % 5});
    signal_ = Signal<std::vector<ActionRow>>::create(items_);
    ActionList list([items = signal_] { return items.get(); }, [](const ActionRow& item) { return item.key; },
                    [](const ActionList::RowState& row) -> AnyPiece {
                      return LabelPiece(TextSource::computed([item = row.item] {
                        const ActionRow it = item.get();
                        return fmt::format("{} v{}", it.key, it.version);
                      }));
                    });
    const auto provider = [this](int side) {
      return [this, side](std::uint64_t row) {
        std::vector<RowSwipeAction> out;
        if (row >= items_.size()) return out;
        const ActionRow item = items_[row];
        const std::vector<OfferedAction> offered = offered_actions(item, side);
        for (std::size_t i = 0; i < offered.size(); ++i) {
          RowSwipeAction action;
          action.look.title = offered[i].title;
          action.look.style = offered[i].destructive ? 1 : 0;
          if (offered[i].icon) action.look.icon = std::uint8_t(i);
          action.handler = [this, item, side, i] { heard_.push_back({item.key, item.version, side, int(i)}); };
          out.push_back(std::move(action));
        }
        return out;
      };
    };
    list.leading_swipe = provider(0);
    list.trailing_swipe = provider(1);
    list.remove = ActionList::Delete{};
    list.remove->label = TextSource("Delete");
    list.remove->guard = [this](std::uint64_t row) { return row < items_.size() && row_deletable(items_[row]); };
    list.remove->on_delete = [this](std::uint64_t row) {
      if (row >= items_.size()) return;
      heard_.push_back({items_[row].key, items_[row].version, 1, -1});
      items_.erase(items_.begin() + std::ptrdiff_t(row));
      signal_.set(items_);
    };
    list.reorder = ActionList::Reorder{};
    list.reorder->on_move = [this](std::uint64_t from, std::uint64_t to) {
      if (from < items_.size() && to < items_.size()) {
        moved_.push_back(items_[from].key);
        const ActionRow item = items_[from];
        items_.erase(items_.begin() + std::ptrdiff_t(from));
        items_.insert(items_.begin() + std::ptrdiff_t(to), item);
      }
      signal_.set(items_);
    };
    list_node_ = pipeline.build(std::move(list));
    model_ = items_;
    pipeline.run_turns(turns, [this] { step(); }, [this](const std::string& when) { check(when); });
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  ElementHandle* list_handle() const { return pipeline_->handle(list_node_); }
  xaml::WinuiList& shim_list() const { return *xaml::list_of(list_handle()); }
  std::optional<std::size_t> index_of(std::uint64_t key) const {
    for (std::size_t i = 0; i < model_.size(); ++i)
      if (model_[i].key == key) return i;
    return std::nullopt;
  }

  std::vector<std::shared_ptr<xaml::WinuiListCell>> shown_cells() const { return headless::shown_cells(shim_list()); }

  // The application changes its rows: the model follows at once.
  void change_rows() {
    const auto at = [&](std::size_t i) { return items_.begin() + std::ptrdiff_t(i); };
    const int kind = int(random_() % 5);
    changes_ += fmt::format(" change {}", kind);
    switch (kind) {
      case 0:
        for (int n = int(1 + random_() % 3); n > 0; --n) items_.insert(at(pick(items_.size() + 1)), {next_key_++, 0});
        break;
      case 1:
        if (!items_.empty()) items_.erase(at(pick(items_.size())));
        break;
      case 2:
        if (items_.size() > 1) {
          const ActionRow item = items_[pick(items_.size())];
          std::erase_if(items_, [&](const ActionRow& e) { return e.key == item.key; });
          items_.insert(at(pick(items_.size() + 1)), item);
        }
        break;
      case 3: std::ranges::shuffle(items_, random_); break;
      default:
        for (ActionRow& item : items_)
          if (random_() % 3 == 0) ++item.version;
        break;
    }
    model_ = items_;
    orv_reactive::batch([&] { signal_.set(items_); });
  }

  // The application changes one row's data, under the same key.
  void change_row_data(std::uint64_t key) {
    for (ActionRow& item : items_)
      if (item.key == key) ++item.version;
    changes_ += fmt::format(" data of {}", key);
    model_ = items_;
    orv_reactive::batch([&] { signal_.set(items_); });
  }

  // What choosing an action installed on a cell should do: the action
  // reaches the row whose key it was built for when that row is still at
  // the cell's row and, with the row's data as it is now, still offers the
  // action the user saw there; otherwise nothing.
  void expect_action(const xaml::CellAction& action, const xaml::WinuiListCell& cell, bool binding_kept) {
    if (!binding_kept || std::size_t(action.row) >= model_.size()) return;
    const ActionRow& now = model_[std::size_t(action.row)];
    if (row_key_of(now.key) != action.key) return;
    if (action.index < 0) {
      if (!row_deletable(now)) return;
      expected_.push_back({now.key, now.version, 1, -1});
      model_.erase(model_.begin() + action.row);
      return;
    }
    const std::vector<xaml::CellAction> offered = actions_of(now, action.side, cell);
    if (std::size_t(action.index) >= offered.size()) return;
    const xaml::CellAction& there = offered[std::size_t(action.index)];
    if (there.title == action.title && there.icon == action.icon && there.background == action.background)
      expected_.push_back({now.key, now.version, action.side, action.index});
  }

  // The cell whose row the window shows at `point`, or null.
  std::shared_ptr<xaml::WinuiListCell> cell_at(orv_ui::Point point) const {
    for (const orv_ui::Element* e = orv_ui::hit_test(pipeline_->window(), point); e; e = e->parent())
      for (const auto& cell : shim_list().cells)
        if (e == &cell->root()) return cell->row >= 0 ? cell : nullptr;
    return nullptr;
  }

  // The user leaves no menu open for a later press to land on: rows that
  // changed before the press reached the list may have put another cell
  // under the point, whose menu the press opened.
  void close_open_menus() {
    for (const auto& shown : shim_list().cells)
      if (shown->menu_flyout) orv_ui::close_menu_flyout(*shown->menu_flyout);
  }

  // The user chooses one action of a shown row, from its swipe sets or its
  // menu. The application may change its rows meanwhile: just before the
  // press, in the same turn of the loop (`Late::before_press`), between
  // the press that built the actions and the choice, before the list has
  // caught up (`Late::after_press`), or while the row's menu or swipe sets
  // stay open, changing the data of the row itself and maybe others, and
  // the list catching up or not (`Late::while_open`).
  enum class Late { no, after_press, before_press, while_open };
  void choose_action(Late late, bool from_menu) {
    const auto shown = shown_cells();
    if (shown.empty()) return;
    std::shared_ptr<xaml::WinuiListCell> cell = shown[pick(shown.size())];
    const orv_ui::Point at = centre_of(*cell);
    if (late == Late::before_press) change_rows();
    if (from_menu) {
      test_control::right_click_at(pipeline_->window(), at);
    } else {
      test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::down, at);
      test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::up, at);
    }
    pipeline_->settle();
    // The rows changed before the press reached the list: it pressed the
    // cell that shows the point now.
    if (late == Late::before_press) cell = cell_at(at);
    if (!cell) return close_open_menus();
    const std::uint64_t shown_key = model_[std::size_t(cell->row)].key;
    built_[cell.get()] = {cell->generation, model_[std::size_t(cell->row)], rtl_};
    const xaml::CellActions& actions = cell->actions;
    const std::vector<xaml::CellAction>& chosen_from =
        from_menu ? actions.menu : (random_() % 2 ? actions.left : actions.right);
    const bool menu_open = cell->menu_flyout && orv_ui::is_menu_flyout_open(*cell->menu_flyout);
    if (chosen_from.empty() || (from_menu && !menu_open)) return close_open_menus();
    const std::size_t position = pick(chosen_from.size());
    const xaml::CellAction action = chosen_from[position];
    const int installed_side = &chosen_from == &actions.left ? 0 : 1;
    const std::uint64_t generation = cell->generation;
    static constexpr const char* kLate[] = {"", "late ", "pressed late ", "open while changed "};
    did_ = fmt::format("{}{} action {} of row {} (shown key {})", kLate[int(late)], from_menu ? "menu" : "swipe",
                       action.title, cell->row, shown_key);
    if (late == Late::after_press) change_rows();
    if (late == Late::while_open) {
      change_row_data(shown_key);
      if (random_() % 2) change_rows();
      if (random_() % 2) {
        changes_ += " settled";
        pipeline_->settle();
      }
      if (random_() % 2) {
        // The list's view changed, as on a resize: the list refreshes.
        changes_ += " view changed";
        on_list_viewport(list_handle());
        pipeline_->settle();
      }
    }
    const bool binding_kept = cell->generation == generation && cell->row == action.row;
    if (from_menu) {
      // A click on the menu's row of that action, while the menu is open:
      // a cell bound again meanwhile closed it.
      if (!cell->menu_flyout || !orv_ui::is_menu_flyout_open(*cell->menu_flyout)) {
        EXPECT_FALSE(binding_kept) << did_ << ": the menu closed while its row stayed";
        return;
      }
      ASSERT_TRUE(orv_ui::choose_menu_row(*cell->menu_flyout, position)) << did_;
    } else {
      // A tap on the swipe item the user saw, while it is still there.
      const std::vector<xaml::CellAction>& now_installed = installed_side == 0 ? actions.left : actions.right;
      if (position >= now_installed.size() || !(now_installed[position] == action)) return;
      xaml::invoke_list_action(list_handle(), cell->handle.get(), installed_side, std::int32_t(position));
    }
    expect_action(action, *cell, binding_kept);
  }

  // The user drags a shown row onto another; with `late`, the rows change
  // while the drag's last moves and its drop are still on their way.
  void drag_row(bool late) {
    const auto shown = shown_cells();
    if (shown.size() < 2) return;
    const auto from = shown[pick(shown.size())];
    const auto to = shown[pick(shown.size())];
    const std::int32_t from_row = from->row, to_row = to->row;
    const std::uint64_t dragged_key = model_[std::size_t(from_row)].key;
    const orv_ui::Point start = centre_of(*from), end = centre_of(*to);
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::down, start);
    // The press builds the row's actions again.
    built_[from.get()] = {from->generation, model_[std::size_t(from_row)], rtl_};
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, {start.x + 2, start.y + 8});
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, {end.x, end.y - 4});
    if (late) change_rows();
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::move, end);
    test_control::inject_pointer(pipeline_->window(), orv_ui::PointerPhase::up, end);
    did_ = fmt::format("{}drag row {} (key {}) to {}", late ? "late " : "", from_row, dragged_key, to_row);
    // A drop moves the row the user dragged, or nothing.
    if (!late && from_row != to_row) {
      const ActionRow item = model_[std::size_t(from_row)];
      model_.erase(model_.begin() + from_row);
      model_.insert(model_.begin() + to_row, item);
      expected_moves_.push_back(dragged_key);
    }
    if (late) late_drag_ = dragged_key;
  }

  void flip_direction() {
    rtl_ = !rtl_;
    did_ = rtl_ ? "right to left" : "left to right";
    pipeline_->element(list_node_)
        ->set(orv_ui::Prop::flow_direction,
              orv_ui::enum_value(rtl_ ? orv_ui::FlowDirection::right_to_left : orv_ui::FlowDirection::left_to_right));
  }

  void step() {
    did_ = "other";
    pipeline_->pass_time();
    switch (random_() % 9) {
      case 0:
      case 1: did_ = "rows changed"; change_rows(); break;
      case 2: choose_action(Late::no, random_() % 2 == 0); break;
      case 3: choose_action(Late(1 + random_() % 3), false); break;
      case 4: choose_action(Late(random_() % 4), true); break;
      case 5: drag_row(random_() % 2 == 0); break;
      case 6: flip_direction(); break;
      default:
        did_ = "wheel";
        test_control::inject_wheel(pipeline_->window(), {150, 200}, double(int(random_() % 9) - 4) * 120);
        break;
    }
  }

  // The actions a cell bound to `row` gets from the row's data `item`, as
  // the backend adds them.
  static std::vector<xaml::CellAction> actions_of(const ActionRow& item, int side, const xaml::WinuiListCell& cell) {
    std::vector<xaml::CellAction> out;
    const std::vector<OfferedAction> offered = offered_actions(item, side);
    for (std::size_t i = 0; i < offered.size(); ++i) {
      xaml::CellAction action{row_key_of(item.key), side, std::int32_t(i), offered[i].title, "", std::nullopt,
                              cell.generation, cell.row};
      if (offered[i].icon) action.icon = orv_core::menu::icon_glyph_code(std::uint8_t(i));
      if (offered[i].destructive) action.background = orv_ui::Color::argb(0xFFC42B1C);
      out.push_back(std::move(action));
    }
    if (side == 1 && row_deletable(item))
      out.push_back({row_key_of(item.key), 1, -1, "Delete", "E74D", orv_ui::Color::argb(0xFFC42B1C), cell.generation,
                     cell.row});
    return out;
  }
  static bool carries(const xaml::WinuiListCell& cell, const ActionRow& item, bool rtl) {
    const std::vector<xaml::CellAction> leading = actions_of(item, 0, cell), trailing = actions_of(item, 1, cell);
    std::vector<xaml::CellAction> menu = leading;
    menu.insert(menu.end(), trailing.begin(), trailing.end());
    const xaml::CellActions& got = cell.actions;
    return got.leading == leading && got.trailing == trailing && got.menu == menu &&
           got.left == (rtl ? trailing : leading) && got.right == (rtl ? leading : trailing);
  }
  static std::string titles(const std::vector<xaml::CellAction>& actions) {
    std::string out;
    for (const xaml::CellAction& a : actions) out += fmt::format(" {}@{}/{}", a.title, a.row, a.index);
    return out;
  }

  void check_cell(const xaml::WinuiListCell& cell) {
    SCOPED_TRACE(fmt::format("cell of row {}", cell.row));
    ASSERT_LT(std::size_t(cell.row), model_.size()) << "a cell bound past the last row";
    const ActionRow& now = model_[std::size_t(cell.row)];
    EXPECT_EQ(texts_under(*cell.content), fmt::format("{} v{}", now.key, now.version));
    Built& built = built_[&cell];
    if (built.generation != cell.generation) built = {cell.generation, now, rtl_};
    ASSERT_EQ(built.item.key, now.key) << "the cell's actions are those of another row";
    // A flush may build them again from the row's data and direction now.
    bool found = false;
    for (const Built& candidate : {built, Built{cell.generation, now, rtl_}})
      if (!found && carries(cell, candidate.item, candidate.rtl)) {
        built = candidate;
        found = true;
      }
    EXPECT_TRUE(found) << "the cell's actions: left" << titles(cell.actions.left) << ", right"
                       << titles(cell.actions.right) << "; built from v" << built.item.version << (built.rtl ? " rtl" : "")
                       << ", now v" << now.version << (rtl_ ? " rtl" : "") << ": left"
                       << titles((built.rtl ? actions_of(built.item, 1, cell) : actions_of(built.item, 0, cell)));
    EXPECT_EQ(cell.swipe_control->item_count(orv_ui::SwipeControl::Side::left), cell.actions.left.size());
    EXPECT_EQ(cell.swipe_control->item_count(orv_ui::SwipeControl::Side::right), cell.actions.right.size());
  }

  void check(const std::string& when) {
    SCOPED_TRACE(fmt::format("seed {}, {}: {}{}", seed_, when, did_, std::exchange(changes_, "")));
    ASSERT_NE(xaml::list_of(list_handle()), nullptr);
    // A late drop moves the dragged row or nothing.
    if (late_drag_) {
      if (!moved_.empty()) {
        EXPECT_EQ(moved_, std::vector<std::uint64_t>{*late_drag_}) << "a late drop moved another row";
        expected_moves_ = moved_;
      }
      model_ = items_;
      late_drag_.reset();
    }
    EXPECT_EQ(moved_, expected_moves_) << "the rows moved";
    moved_.clear();
    expected_moves_.clear();
    EXPECT_EQ(heard_, expected_) << "heard" << describe_heard(heard_) << ", expected" << describe_heard(expected_);
    heard_.clear();
    expected_.clear();
    ASSERT_EQ(items_.size(), model_.size()) << "the application's rows";
    for (std::size_t i = 0; i < model_.size(); ++i) ASSERT_EQ(items_[i].key, model_[i].key) << "row " << i;
    for (const auto& cell : shim_list().cells)
      if (cell->row >= 0 && !cell->header_kind) check_cell(*cell);
  }

  std::mt19937_64 random_;
  std::uint64_t seed_;
  PiecePipeline* pipeline_ = nullptr;
  orv_core::tree::NodeId list_node_;
  std::vector<ActionRow> items_, model_;  // the application's rows; the model's
  Signal<std::vector<ActionRow>> signal_;
  std::uint64_t next_key_ = 100;
  std::vector<HeardAction> heard_, expected_;
  std::vector<std::uint64_t> moved_, expected_moves_;  // keys of the rows moved
  std::optional<std::uint64_t> late_drag_;
  bool rtl_ = false;
  // What each bound cell's actions were last built from: its binding, the
  // row's data then and the direction then. A cell keeps what it was given
  // until it is bound again, pressed or its menu opens.
  struct Built {
    std::uint64_t generation = 0;
    ActionRow item;
    bool rtl = false;
  };
  std::map<const xaml::WinuiListCell*, Built> built_;
  std::string did_, changes_;
};

TEST(ListActionsModel, ActionsReachTheRowTheyWereChosenOn) {
  for_each_model_seed(12, [](std::uint64_t seed) { ListActionsModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
